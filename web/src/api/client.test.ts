import { beforeEach, describe, expect, it, vi } from "vitest";

const invoke = vi.fn();
vi.mock("../lib/bridge", () => ({ invoke: (...args: unknown[]) => invoke(...args) }));

const { ApiClient } = await import("./client");

beforeEach(() => {
  invoke.mockReset();
  invoke.mockResolvedValue(null);
});

describe("ApiClient", () => {
  it.each([
    ["logout without an organisation", () => ApiClient.logout(), "logout", { org: null }],
    ["openMainWindow without a record", () => ApiClient.openMainWindow(), "open_main_window", { prId: null, repoId: null, project: null }],
    ["openMainWindow with part of a record", () => ApiClient.openMainWindow({ prId: 7 }), "open_main_window", { prId: 7, repoId: null, project: null }],
    ["setWatchTargets with org and project", () => ApiClient.setWatchTargets("o", "p"), "set_watch_targets", { targets: null, org: "o", project: "p", branch: null }],
    ["startPkceLogin without a tenant", () => ApiClient.startPkceLogin(), "start_pkce_login", { tenant: null }],
    ["setWorkspaceSelection", () => ApiClient.setWorkspaceSelection("o1", "p1"), "set_workspace_selection", { selection: { organizationId: "o1", projectId: "p1" } }],
    ["updateWorkItemState", () => ApiClient.updateWorkItemState({ accountId: "a", orgId: "o", orgName: "n", projectId: "p" }, 3, 9, "Done"), "update_work_item_state", { scope: { accountId: "a", orgId: "o", orgName: "n", projectId: "p" }, id: 3, input: { expectedRevision: 9, targetState: "Done" } }],
    ["getAccount", () => ApiClient.getAccount(), "get_account", {}],
  ])("%s sends the right record", async (_name, callIt, command, args) => {
    await callIt();
    expect(invoke).toHaveBeenCalledWith(command, args);
    // The key order is what the back end reads.
    expect(Object.keys(invoke.mock.calls[0][1])).toEqual(Object.keys(args));
  });

  it("rejects with a localized record", async () => {
    invoke.mockRejectedValue("bridge gone");
    await expect(ApiClient.appInfo()).rejects.toMatchObject({ code: "UNKNOWN", retryable: true, hint: null });
  });
});
