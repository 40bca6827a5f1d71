import type { PrListFilter } from "../api/types";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { handlers, invoke, testQueryClient } from "../test/fake-bridge";
import { INITIAL_NAVIGATION, useNavigationStore } from "../stores/navigation-store";
import { markKey, usePrListMarks } from "../stores/pr-list-marks";
import { QueryKeys } from "./query-keys";

vi.mock("../lib/bridge", async () => (await import("../test/fake-bridge")).bridgeModule);

const { readPrList } = await import("./pr-list-reads");
const { prListQuery } = await import("./pr-list-queries");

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

describe("the shown tab's first read", () => {
  const ALL: PrListFilter[] = ["assigned_to_me", "created_by_me", "all_active"];
  const asked = () => invoke.mock.calls.filter(([command]) => command === "list_pull_requests").map(([, args]) => (args as { filter: string }).filter);

  // The three tabs asked in one pass, as the list view and the first screen ask them; the shown
  // tab's answer waits for `answer`.
  function readAll(shown: PrListFilter, order: PrListFilter[], answer: Promise<unknown>) {
    useNavigationStore.setState({ prTab: shown });
    handlers.set("get_cache_status", () => ({ enabled: true, stale: false, degraded: false }));
    handlers.set("list_pull_requests", async ({ filter }) => (filter === shown ? answer : list));
    const client = testQueryClient();
    const reads = order.map((filter) => client.fetchQuery(prListQuery(source, filter, { enabled: true, polling: false })).catch((error: unknown) => error));
    return Promise.all(reads);
  }

  it.each([
    { row: "shown first in the pass", shown: "assigned_to_me" as const, order: ALL },
    { row: "shown last in the pass", shown: "all_active" as const, order: ALL },
    { row: "shown in the middle", shown: "created_by_me" as const, order: ALL },
  ])("goes ahead of the other two, which follow once it answers ($row)", async ({ shown, order }) => {
    let answer!: (value: unknown) => void;
    const done = readAll(shown, order, new Promise((resolve) => (answer = resolve)));
    for (let turn = 0; turn < 5; turn++) await settle();
    expect(asked()).toEqual([shown]);
    answer(list);
    const lists = await done;
    expect(asked().slice(1).sort()).toEqual(ALL.filter((filter) => filter !== shown).sort());
    expect(lists).toEqual([list, list, list]);
  });

  it("lets the others go once it fails", async () => {
    let fail!: (error: unknown) => void;
    const done = readAll("assigned_to_me", ALL, new Promise((_, reject) => (fail = reject)));
    for (let turn = 0; turn < 5; turn++) await settle();
    expect(asked()).toEqual(["assigned_to_me"]);
    fail({ code: "NETWORK_OFFLINE", message: "offline", retryable: true, hint: null });
    const [first, ...rest] = await done;
    expect(first).toMatchObject({ code: "NETWORK_OFFLINE" });
    expect(rest).toEqual([list, list]);
  });

  it("holds nothing back when the shown tab is not being read, as for my pull requests asked from elsewhere", async () => {
    handlers.set("get_cache_status", () => ({ enabled: true, stale: false, degraded: false }));
    useNavigationStore.setState({ prTab: "assigned_to_me" });
    const client = testQueryClient();
    await expect(client.fetchQuery(prListQuery(source, "created_by_me", { enabled: true, polling: false }))).resolves.toEqual(list);
    expect(asked()).toEqual(["created_by_me"]);
  });

  it("waits for nothing when the tabs are asked together, as for the first screen", async () => {
    useNavigationStore.setState({ prTab: "assigned_to_me" });
    handlers.set("get_cache_status", () => ({ enabled: true, stale: false, degraded: false }));
    handlers.set("list_pull_requests", ({ filter }) => (filter === "assigned_to_me" ? new Promise(() => {}) : list));
    const client = testQueryClient();
    const signal = new AbortController().signal;
    const queryKey = QueryKeys.prList("contoso", "Web", "assigned_to_me");
    void client.fetchQuery({ queryKey, queryFn: () => readPrList(client, source, "assigned_to_me", signal, { together: true }) });
    await expect(readPrList(client, source, "all_active", signal, { together: true })).resolves.toEqual(list);
    expect(asked()).toEqual(["assigned_to_me", "all_active"]);
  });

  it("stops waiting when its own read is cancelled", async () => {
    useNavigationStore.setState({ prTab: "assigned_to_me" });
    handlers.set("list_pull_requests", ({ filter }) => (filter === "assigned_to_me" ? new Promise(() => {}) : list));
    const client = testQueryClient();
    void client.fetchQuery(prListQuery(source, "assigned_to_me", { enabled: true, polling: false }));
    const other = client.fetchQuery(prListQuery(source, "all_active", { enabled: true, polling: false }));
    for (let turn = 0; turn < 3; turn++) await settle();
    await client.cancelQueries({ queryKey: QueryKeys.prList("contoso", "Web", "all_active"), exact: true });
    await expect(other).rejects.toBeDefined();
    expect(asked()).toEqual(["assigned_to_me"]);
  });
});
