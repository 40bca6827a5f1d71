import { beforeEach, describe, expect, it, vi } from "vitest";
import { toCommandError } from "../api/command-error";
import { useWorkspaceStore } from "../stores/workspace-store";

const listRepositories = vi.fn();
vi.mock("../api/client", () => ({ ApiClient: { listRepositories: (...args: unknown[]) => listRepositories(...args) } }));

const { loadRepositories, SCOPE_CHANGED } = await import("./repositories");
const { createQueryClient } = await import("./query-client");
const { QueryKeys } = await import("./query-keys");

const scope = { accountId: "a1", orgId: "o1", orgName: "contoso", projectId: "p1" };
const cached = { repositories: [{ id: "r1", name: "web" }], fetchedAt: "2026-12-15T08:00:00Z" };

function readyWorkspace(projectId = "p1") {
  const store = useWorkspaceStore.getState();
  store.beginHydration("a1");
  store.finishHydration({ id: "o1", name: "contoso" }, { id: projectId, name: "Web", orgName: "contoso" });
}

const failure = (code: string) => toCommandError({ code, message: code, retryable: code === "NETWORK_OFFLINE", hint: null });

beforeEach(() => {
  listRepositories.mockReset();
  readyWorkspace();
});

describe("loadRepositories", () => {
  it.each([
    ["a denied answer wipes the cached list", "ADO_FORBIDDEN", undefined],
    ["a transient answer keeps it", "NETWORK_OFFLINE", cached],
  ])("%s", async (_name, code, left) => {
    const client = createQueryClient();
    client.setQueryData(QueryKeys.repositories(scope), cached);
    listRepositories.mockRejectedValue(failure(code));
    await expect(loadRepositories(client, scope, new AbortController().signal)).rejects.toMatchObject({ code });
    expect(client.getQueryData(QueryKeys.repositories(scope))).toEqual(left);
  });

  it("refuses an answer, good or bad, for a workspace that is gone", async () => {
    for (const answer of [() => Promise.resolve(cached), () => Promise.reject(failure("ADO_FORBIDDEN"))]) {
      const client = createQueryClient();
      client.setQueryData(QueryKeys.repositories(scope), cached);
      readyWorkspace();
      listRepositories.mockImplementation(() => {
        readyWorkspace("p2");
        return answer();
      });
      await expect(loadRepositories(client, scope, new AbortController().signal)).rejects.toThrow(SCOPE_CHANGED);
      expect(client.getQueryData(QueryKeys.repositories(scope))).toEqual(cached);
    }
  });
});
