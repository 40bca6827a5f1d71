import { beforeEach, describe, expect, it } from "vitest";
import { usePipelineFilterStore } from "../stores/pipeline-filter-store";
import { useWorkspaceStore } from "../stores/workspace-store";
import { createQueryClient } from "./query-client";
import { QueryKeys } from "./query-keys";
import { currentRepositoryScope, filterRepositories, isCurrentScope, isDeniedError } from "./repository-scope";
import { clearWorkspaceQueries } from "./workspace-queries";

const scope = { accountId: "a1", orgId: "o1", orgName: "contoso", projectId: "p1" };

describe("clearWorkspaceQueries", () => {
  it("removes the workspace's entries and keeps the page's own", () => {
    const client = createQueryClient();
    const kept = [["account"], ["settings"], ["app-info"], ["cache-status"], ["update-status"], ["tray-snapshot"], QueryKeys.prCompletionReadiness("a1", "contoso", "p", "r", 1, "c")];
    const removed = [
      QueryKeys.prList("contoso", "p", "assigned_to_me"),
      ["pull-requests", "a1", "contoso", "p", "all_active"],
      QueryKeys.prDetail("contoso", "r", 1),
      QueryKeys.pipelineOverview("a1", "contoso", "p"),
      QueryKeys.buildTimeline("contoso", "p", 5),
      QueryKeys.workItems(scope, "all"),
      QueryKeys.repositories(scope),
      QueryKeys.repositoryPins(scope),
      QueryKeys.organizations("a1"),
      QueryKeys.workspacePreference("a1"),
      QueryKeys.badgeCountFor("a1", "contoso", "p"),
    ];
    for (const key of [...kept, ...removed]) client.setQueryData(key, { some: "data" });
    usePipelineFilterStore.setState({ selectedPipelineId: 4, myBranchOnly: true, pinnedOnly: true, pinned: [4] });

    clearWorkspaceQueries(client);

    const left = client.getQueryCache().getAll().map((q) => q.queryKey);
    expect(left).toEqual(expect.arrayContaining(kept));
    expect(left).toHaveLength(kept.length);
    expect(usePipelineFilterStore.getState()).toMatchObject({ selectedPipelineId: null, myBranchOnly: false, pinnedOnly: false, pinned: [4] });
  });
});

describe("repository scope", () => {
  beforeEach(() => useWorkspaceStore.getState().reset());

  it("exists only for a ready workspace with every part set", () => {
    const store = useWorkspaceStore.getState();
    store.beginHydration("a1");
    expect(currentRepositoryScope()).toBeNull();
    expect(isCurrentScope(null)).toBe(true);
    store.finishHydration({ id: "o1", name: "contoso" }, { id: "p1", name: "Web", orgName: "contoso" });
    expect(currentRepositoryScope()).toEqual(scope);
    expect(isCurrentScope(scope)).toBe(true);
    expect(isCurrentScope(null)).toBe(false);
    // Same fields, another order: another scope.
    expect(isCurrentScope({ orgId: "o1", accountId: "a1", orgName: "contoso", projectId: "p1" })).toBe(false);
  });

  it.each([
    [{ code: "ADO_FORBIDDEN" }, true],
    [{ code: "ADO_NOT_FOUND" }, true],
    [{ code: "UNKNOWN" }, true],
    [{ code: "NETWORK_OFFLINE" }, false],
    [{ code: "OFFLINE" }, false],
    [{ code: "ADO_SERVER_ERROR" }, false],
    [{ code: "ADO_RATE_LIMITED" }, false],
    [{ code: "" }, false],
    [new Error("Scope changed"), false],
    [null, false],
  ])("isDeniedError(%j) is %s", (error, denied) => {
    expect(isDeniedError(error)).toBe(denied);
  });
});

describe("filterRepositories", () => {
  const repos = [
    { id: "3", name: "Zeta" },
    { id: "2", name: "api" },
    { id: "1", name: "Api-Gateway" },
    { id: "4", name: "Web" },
  ];

  it("puts pinned first, then folded names with a prefix before its longer names", () => {
    expect(filterRepositories(repos, ["3"], "").map((r) => r.name)).toEqual(["Zeta", "api", "Api-Gateway", "Web"]);
  });

  it("matches the trimmed, folded search text", () => {
    expect(filterRepositories(repos, [], "  API ").map((r) => r.id)).toEqual(["2", "1"]);
    expect(filterRepositories(repos, [], "nothing")).toEqual([]);
  });
});
