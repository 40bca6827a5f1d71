import { beforeEach, describe, expect, it, vi } from "vitest";
import { handlers, invoke, testQueryClient } from "../test/fake-bridge";
import { INITIAL_NAVIGATION, useNavigationStore } from "../stores/navigation-store";
import { markKey, usePrListMarks } from "../stores/pr-list-marks";
import { QueryKeys } from "./query-keys";

vi.mock("../lib/bridge", async () => (await import("../test/fake-bridge")).bridgeModule);

const { readPrList } = await import("./pr-list-reads");

const source = { kind: "project", org: "contoso", project: "Web" } as const;
const list = [{ id: 7, title: "Fix", repoId: "r1" }];
const mark = () => usePrListMarks.getState().marks[markKey(QueryKeys.prList("contoso", "Web", "assigned_to_me"))];
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => {
  invoke.mockClear();
  handlers.clear();
  usePrListMarks.setState({ marks: {} });
  useNavigationStore.setState(INITIAL_NAVIGATION);
  handlers.set("list_pull_requests", () => list);
});

describe("a tab's read", () => {
  it("gives its list before the cache status asked after it answers, and marks the tab once it does", async () => {
    let answerStatus: (status: unknown) => void = () => {};
    handlers.set("get_cache_status", () => new Promise((resolve) => (answerStatus = resolve)));
    let read: unknown = null;
    void readPrList(testQueryClient(), source, "assigned_to_me", new AbortController().signal).then((value) => (read = value));
    for (let turn = 0; turn < 5; turn++) await settle();

    expect(read).toEqual(list);
    expect(invoke.mock.calls.map(([command]) => command)).toEqual(["list_pull_requests", "get_cache_status"]);
    expect(mark()).toBeUndefined();

    answerStatus({ enabled: true, stale: true, degraded: false });
    await settle();
    expect(mark()).toEqual({ outdated: true, freshAt: null });
  });

  it("still refuses a list whose navigation moved on while it was read", async () => {
    handlers.set("get_cache_status", () => ({ enabled: true, stale: false, degraded: false }));
    handlers.set("list_pull_requests", () => {
      useNavigationStore.getState().setPrTab("all_active");
      return list;
    });
    await expect(readPrList(testQueryClient(), source, "assigned_to_me", new AbortController().signal)).rejects.toThrow("Scope changed");
  });
});
