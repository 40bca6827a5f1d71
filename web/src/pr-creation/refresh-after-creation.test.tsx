// @vitest-environment jsdom
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { QueryKeys } from "../data/query-keys";
import { catalogs } from "../i18n/catalogs";
import { setLocale } from "../i18n/locale-store";
import { INITIAL_NAVIGATION, useNavigationStore } from "../stores/navigation-store";
import { useWorkspaceStore } from "../stores/workspace-store";
import { callsOf, handlers, invoke, testQueryClient } from "../test/fake-bridge";

vi.mock("../lib/bridge", async () => (await import("../test/fake-bridge")).bridgeModule);

const { refreshAfterPrCreation } = await import("./refresh-after-creation");
const { PrCreationRefreshNotice } = await import("../ui/create-pr-button");

const scope = { accountId: "a1", orgId: "o1", orgName: "contoso", projectId: "p1" };
const created = { prId: 42, repoId: "r1", repoName: "web", projectId: "p1", projectName: "Web" };
const item = (id: number) => ({ id, title: `PR ${id}`, repoId: "r1" });
const failure = { code: "ADO_SERVER_ERROR", message: "server error", retryable: true, hint: null };

const READS = [
  "refresh_pull_requests",
  "list_repository_pull_requests",
  "get_pr_sidebar_summary",
  "get_badge_count",
  "get_cache_status",
] as const;

beforeEach(() => {
  setLocale("en");
  invoke.mockClear();
  handlers.clear();
  handlers.set("refresh_pull_requests", ({ filter }) => (filter === "created_by_me" ? [item(41), item(42)] : [item(41)]));
  handlers.set("list_repository_pull_requests", () => [item(42)]);
  handlers.set("get_pr_sidebar_summary", () => ({ assignedToMe: 1, createdByMe: 2 }));
  handlers.set("get_badge_count", () => 3);
  handlers.set("get_cache_status", () => ({ stale: false }));
  useNavigationStore.setState(INITIAL_NAVIGATION);
  useWorkspaceStore.setState({ accountId: "a1", org: "contoso", orgId: "o1", project: "Web", projectId: "p1", hydration: "ready" });
});

afterEach(() => {
  cleanup();
  useWorkspaceStore.getState().reset();
});

describe("the refresh after a pull request creation", () => {
  it("reads the three project lists, the three repository lists, the summary and the badge past the cache", async () => {
    const client = testQueryClient();
    client.setQueryData(QueryKeys.badgeCountFor("a1", "contoso", "Web"), 2);
    expect(await refreshAfterPrCreation(client, scope, created)).toBe(true);
    const filters = ["assigned_to_me", "created_by_me", "all_active"];
    expect(callsOf("refresh_pull_requests")).toEqual(filters.map((filter) => ({ org: "contoso", project: "Web", filter })));
    expect(callsOf("list_repository_pull_requests")).toEqual(filters.map((filter) => ({ scope, repoId: "r1", filter })));
    expect(callsOf("get_pr_sidebar_summary")).toEqual([{ org: "contoso", project: "Web" }]);
    expect(callsOf("get_badge_count")).toHaveLength(1);
    expect(client.getQueryData(QueryKeys.badgeCountFor("a1", "contoso", "Web"))).toBe(3);
    expect(client.getQueryData(QueryKeys.prList("contoso", "Web", "created_by_me"))).toEqual([item(41), item(42)]);
  });

  it.each(READS.filter((command) => command !== "get_cache_status"))("answers false when %s fails", async (command) => {
    handlers.set(command, async () => {
      throw failure;
    });
    expect(await refreshAfterPrCreation(testQueryClient(), scope, created)).toBe(false);
  });

  it("answers false when the new pull request is not yet among the user's own", async () => {
    handlers.set("refresh_pull_requests", () => [item(41)]);
    expect(await refreshAfterPrCreation(testQueryClient(), scope, created)).toBe(false);
  });

  it("ends with the refresh notice when a list read failed", async () => {
    handlers.set("list_repository_pull_requests", async () => {
      throw failure;
    });
    render(<PrCreationRefreshNotice />);
    const refreshed = await refreshAfterPrCreation(testQueryClient(), scope, created);
    // As the creation view opens the new pull request: with the warning when the refresh fell short.
    useNavigationStore.getState().openCreatedPr(created, "project_list", !refreshed);
    expect((await screen.findByRole("status")).textContent).toContain(catalogs.en["pr.create.refreshWarning"]);
  });
});
