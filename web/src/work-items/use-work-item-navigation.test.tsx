// @vitest-environment jsdom
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, renderHook } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { catalogs } from "../i18n/catalogs";
import { setLocale } from "../i18n/locale-store";
import { useNavigationStore } from "../stores/navigation-store";

const invoke = vi.fn<(command: string, args: Record<string, unknown>) => Promise<unknown>>();
vi.mock("../lib/bridge", () => ({
  invoke: (command: string, args: Record<string, unknown>) => invoke(command, args),
  listen: async () => () => {},
}));

const { useWorkItemNavigation } = await import("./use-work-item-navigation");

const SCOPE = { accountId: "me", orgId: "org-1", orgName: "MyOrg", projectId: "Web" };
const detail = (id: number) => ({ id, rev: 1, title: `Item ${id}`, workItemType: "Task" });
// Each relation index leads to its own item, 100 above it.
const targetOf = (args: Record<string, unknown>) => 100 + (args.relation as { relationIndex: number }).relationIndex;

function mount() {
  const announce = vi.fn();
  const list = { current: { scrollTop: 0 } as HTMLElement };
  const pane = { current: { scrollTop: 0 } as HTMLElement };
  const client = new QueryClient();
  const wrapper = ({ children }: { children: ReactNode }) => <QueryClientProvider client={client}>{children}</QueryClientProvider>;
  const hook = renderHook(() => useWorkItemNavigation(SCOPE, list, pane, announce, async () => true), { wrapper });
  return { hook, announce, list, pane };
}

const relation = (sourceId: number, relationIndex: number) => ({ sourceId, sourceRevision: 1, relationIndex });
const selected = () => useNavigationStore.getState().selectedWorkItemId;

beforeEach(() => {
  setLocale("en");
  useNavigationStore.getState().resetWorkItemScope();
  useNavigationStore.getState().setSelectedWorkItemId(1);
  invoke.mockImplementation(async (command, args) =>
    command === "resolve_work_item_relation" ? detail(targetOf(args)) : detail(args.id as number),
  );
});
afterEach(() => {
  cleanup();
  invoke.mockReset();
});

describe("work item moves", () => {
  it("keeps the newest 20 places, and going back puts the filters, the tab and the offsets back", async () => {
    const { hook, list, pane } = mount();
    useNavigationStore.getState().setWorkItemSearch("login");
    useNavigationStore.getState().setWorkItemTypeFilter("Bug");
    useNavigationStore.getState().setWorkItemActivityView("updates");
    list.current.scrollTop = 40;
    pane.current.scrollTop = 300;
    await act(() => hook.result.current.navigateToRelation(relation(1, 0), 0));
    expect(selected()).toBe(100);
    expect(hook.result.current.consumeRestore()).toEqual({ listScroll: null, detailScroll: 0, relationIndex: null });

    useNavigationStore.getState().setWorkItemSearch("");
    useNavigationStore.getState().setWorkItemTypeFilter(null);
    useNavigationStore.getState().setWorkItemActivityView("comments");
    await act(() => hook.result.current.goBack());
    const state = useNavigationStore.getState();
    expect([state.selectedWorkItemId, state.workItemSearch, state.workItemTypeFilter, state.workItemActivityView]).toEqual([
      1,
      "login",
      "Bug",
      "updates",
    ]);
    expect(hook.result.current.consumeRestore()).toEqual({ listScroll: 40, detailScroll: 300, relationIndex: 0 });
    expect(hook.result.current.consumeRestore()).toBeNull();
    expect(hook.result.current.canGoBack).toBe(false);

    for (let index = 1; index <= 21; index++) await act(() => hook.result.current.navigateToRelation(relation(selected()!, index), index));
    expect(hook.result.current.history).toHaveLength(20);
    // The place before the first of the 21 moves is the one dropped.
    expect(hook.result.current.history[0].id).toBe(101);
    expect(hook.result.current.history.at(-1)?.id).toBe(120);
  });

  it("says so when the link leads to the item shown, and keeps the history", async () => {
    const { hook, announce } = mount();
    await act(() => hook.result.current.navigateToRelation(relation(1, 0), 0));
    invoke.mockResolvedValueOnce(detail(100));
    await act(() => hook.result.current.navigateToRelation(relation(100, 5), 5));
    expect(selected()).toBe(100);
    expect(hook.result.current.history.map((entry) => entry.id)).toEqual([1]);
    expect(announce).toHaveBeenLastCalledWith(catalogs.en["workItems.alreadyViewing"].replace("{type}", "Task").replace("{id}", "100"));
  });

  it("ignores the late answer of a cancelled move", async () => {
    const { hook } = mount();
    let answer: (value: unknown) => void = () => {};
    invoke.mockImplementationOnce(() => new Promise((resolve) => (answer = resolve)));
    let move: Promise<void> = Promise.resolve();
    await act(async () => {
      move = hook.result.current.navigateToRelation(relation(1, 3), 3);
    });
    expect(hook.result.current.pendingKey).toBe("1:1:3");
    let cancelled = false;
    act(() => {
      cancelled = hook.result.current.cancelPending();
    });
    expect(cancelled).toBe(true);
    await act(async () => {
      answer(detail(103));
      await move;
    });
    expect(selected()).toBe(1);
    expect(hook.result.current.pendingKey).toBeNull();
    expect(hook.result.current.canGoBack).toBe(false);
  });
});
