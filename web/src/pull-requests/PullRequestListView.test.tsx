// @vitest-environment jsdom
import { QueryClientProvider, useQuery } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { PrListFilter, PrListItemDto } from "../api/types";
import { QueryKeys } from "../data/query-keys";
import { catalogs } from "../i18n/catalogs";
import { setLocale } from "../i18n/locale-store";
import { INITIAL_NAVIGATION, useNavigationStore } from "../stores/navigation-store";
import { useWorkspaceStore } from "../stores/workspace-store";
import { callsOf, handlers, invoke, testQueryClient } from "../test/fake-bridge";

vi.mock("../lib/bridge", async () => (await import("../test/fake-bridge")).bridgeModule);
// Each drawing of a card writes its age once: the count of calls is the count of cards drawn.
const cardDraws = vi.hoisted(() => ({ count: 0 }));
vi.mock("../i18n/relative-time", async (importOriginal) => {
  const real = await importOriginal<typeof import("../i18n/relative-time")>();
  return {
    ...real,
    formatRelativeAge: (...args: Parameters<typeof real.formatRelativeAge>) => {
      cardDraws.count += 1;
      return real.formatRelativeAge(...args);
    },
  };
});

const { PullRequestListView } = await import("./PullRequestListView");
const { ApiClient } = await import("../api/client");

// Stands for the shell's sidebar, which owns and polls the summary.
function SidebarSummary() {
  useQuery({
    queryKey: QueryKeys.prSidebarSummary("a1", "contoso", "Web"),
    queryFn: () => ApiClient.getPrSidebarSummary("contoso", "Web"),
  });
  return null;
}

const en = (key: string) => catalogs.en[key];
const msg = (key: string) => en(`common.message.${key}`);
const FILTERS: PrListFilter[] = ["assigned_to_me", "created_by_me", "all_active"];
const TAB_LABEL: Record<PrListFilter, string> = {
  assigned_to_me: msg("assignedToMe"),
  created_by_me: msg("createdByMe"),
  all_active: msg("allActive"),
};

function pr(id: number, title: string, extra: Partial<PrListItemDto> = {}): PrListItemDto {
  return {
    id,
    title,
    author: "Dana Kim",
    sourceBranch: "feature/x",
    targetBranch: "main",
    status: "active",
    buildStatus: "none",
    approvedCount: 0,
    reviewerCount: 2,
    createdAt: "2026-12-15T06:00:00+00:00",
    repoId: "r1",
    repositoryName: "web",
    project: "Web",
    webUrl: "https://dev.azure.com/contoso/Web/_git/web/pullrequest/" + id,
    awaitingMyVote: false,
    ...extra,
  };
}

const LISTS: Record<PrListFilter, PrListItemDto[]> = {
  assigned_to_me: [pr(1, "Fix login"), pr(2, "Add cache")],
  created_by_me: [pr(3, "Mine")],
  all_active: [pr(1, "Fix login", { awaitingMyVote: true }), pr(2, "Add cache"), pr(3, "Mine"), pr(4, "Docs")],
};

const offline = { code: "NETWORK_OFFLINE", message: "네트워크 연결 없음", retryable: true, hint: null };
const forbidden = { code: "ADO_FORBIDDEN", message: "권한 없음", retryable: false, hint: null };

function show(client = testQueryClient(), withSidebar = false) {
  render(
    <QueryClientProvider client={client}>
      {withSidebar && <SidebarSummary />}
      <PullRequestListView />
    </QueryClientProvider>,
  );
  return client;
}

const tab = (filter: PrListFilter) => screen.getByRole("tab", { name: new RegExp(`^${TAB_LABEL[filter]}`) });
const cards = () => within(screen.getByRole("tabpanel")).queryAllByRole("button").filter((el) => el.hasAttribute("data-pr-key"));

beforeEach(() => {
  setLocale("en");
  invoke.mockClear();
  handlers.clear();
  handlers.set("list_pull_requests", ({ filter }) => LISTS[filter as PrListFilter]);
  handlers.set("refresh_pull_requests", ({ filter }) => LISTS[filter as PrListFilter]);
  useNavigationStore.setState(INITIAL_NAVIGATION);
  useWorkspaceStore.setState({
    accountId: "a1",
    org: "contoso",
    orgId: "o1",
    project: "Web",
    projectId: "p1",
    hydration: "ready",
  });
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  useWorkspaceStore.getState().reset();
  setLocale("ko");
});

describe("reading the lists", () => {
  it("asks each filter of the workspace once and shows each tab's own list", async () => {
    show();
    await waitFor(() => expect(tab("all_active").getAttribute("aria-label")).toBe(`${TAB_LABEL.all_active} (4)`));
    expect(callsOf("list_pull_requests")).toEqual(FILTERS.map((filter) => ({ org: "contoso", project: "Web", filter })));
    for (const filter of FILTERS) {
      fireEvent.mouseDown(tab(filter));
      expect(cards().map((card) => card.getAttribute("data-pr-key")), filter).toEqual(LISTS[filter].map((p) => `r1:${p.id}`));
      expect(tab(filter).getAttribute("aria-label"), filter).toBe(`${TAB_LABEL[filter]} (${LISTS[filter].length})`);
      // The one panel shown is the chosen tab's, and each names the other.
      const panel = screen.getByRole("tabpanel");
      expect(panel.getAttribute("aria-labelledby"), filter).toBe(tab(filter).id);
      expect(tab(filter).getAttribute("aria-controls"), filter).toBe(panel.id);
    }
    // Review requests are marked only among all active pull requests.
    expect(cards()[0].getAttribute("aria-label")).toBe("PR #1 Fix login, repository web, review requested");
    fireEvent.mouseDown(tab("assigned_to_me"));
    expect(cards()[0].getAttribute("aria-label")).toBe("PR #1 Fix login, repository web");
  });

  it.each([
    { accountId: "a1", disabled: false },
    { accountId: null, disabled: true },
  ])("offers Select PRs only with an account id ($accountId), and shows the key hint", async ({ accountId, disabled }) => {
    useWorkspaceStore.setState({ accountId });
    show();
    await waitFor(() => expect(cards()).toHaveLength(LISTS.assigned_to_me.length));
    expect(screen.getByRole("button", { name: msg("selectPrs") }).hasAttribute("disabled")).toBe(disabled);
    expect(screen.getByText(msg("jKNavigateEnterDetails"))).toBeTruthy();
  });

  it("reads one repository's lists through its scope while the list is narrowed to it", async () => {
    handlers.set("list_repository_pull_requests", ({ filter }) => LISTS[filter as PrListFilter]);
    useNavigationStore.getState().openRepositoryPrs("r1", "web");
    show();
    await waitFor(() => expect(callsOf("list_repository_pull_requests")).toHaveLength(3));
    const scope = { accountId: "a1", orgId: "o1", orgName: "contoso", projectId: "p1" };
    // The narrowed list opens on "All active", which is read first.
    const order: PrListFilter[] = ["all_active", "assigned_to_me", "created_by_me"];
    expect(callsOf("list_repository_pull_requests")).toEqual(order.map((filter) => ({ scope, repoId: "r1", filter })));
    expect(callsOf("list_pull_requests")).toEqual([]);
    expect(screen.getByRole("group", { name: "Repository: web" })).toBeTruthy();
    await waitFor(() => expect(cards()).toHaveLength(4));
  });

  it("shows the empty text of the chosen tab, and only a hint without a project", async () => {
    handlers.set("list_pull_requests", () => []);
    useNavigationStore.setState({ prTab: "created_by_me" });
    show();
    expect(await screen.findByText(msg("noPrsCreatedByYou"))).toBeTruthy();
    cleanup();
    useWorkspaceStore.setState({ project: null, projectId: null });
    invoke.mockClear();
    show();
    expect(screen.getByText(msg("chooseAnOrganizationAndProjectToViewPrs"))).toBeTruthy();
    expect(invoke).not.toHaveBeenCalled();
  });
});

describe("a newly chosen workspace", () => {
  it.each([
    { what: "its first reads are overtaken by the workspace reset", refresh: false },
    { what: "the summary's refresh cancels its first reads and is overtaken itself", refresh: true },
  ])("shows its lists at once when $what", async ({ refresh }) => {
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    handlers.set("list_pull_requests", async ({ filter }) => {
      if (callsOf("list_pull_requests").length <= 3) await gate;
      return LISTS[filter as PrListFilter];
    });
    handlers.set("refresh_pull_requests", async ({ filter }) => {
      await gate;
      return LISTS[filter as PrListFilter];
    });
    handlers.set("get_pr_sidebar_summary", () => ({ assignedToMe: 2, createdByMe: 1 }));
    show(testQueryClient(), refresh);
    // The shown tab's read goes first; the two others wait for it.
    await waitFor(() => expect(callsOf("list_pull_requests")).toHaveLength(1));
    if (refresh) await waitFor(() => expect(callsOf("refresh_pull_requests")).toHaveLength(3));
    // The shell resets the navigation of the new workspace after the view has mounted.
    act(() => useNavigationStore.getState().resetPrScope());
    await act(async () => release());
    await waitFor(() => expect(cards().map((card) => card.getAttribute("data-pr-key"))).toEqual(["r1:1", "r1:2"]), { timeout: 1_000 });
  });

  it("shows its first reads while the first summary's refresh is out, and asks each list once", async () => {
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    handlers.set("refresh_pull_requests", async ({ filter }) => {
      await gate;
      return filter === "assigned_to_me" ? [pr(9, "New on the server")] : LISTS[filter as PrListFilter];
    });
    handlers.set("get_pr_sidebar_summary", () => ({ totalActive: 4, awaitingMyVote: 1, updatedAt: "2026-12-15T06:00:00+00:00" }));
    show(testQueryClient(), true);
    await waitFor(() => expect(callsOf("refresh_pull_requests")).toHaveLength(3));
    await waitFor(() => expect(cards().map((card) => card.getAttribute("data-pr-key"))).toEqual(["r1:1", "r1:2"]));
    await act(async () => {});
    expect(callsOf("list_pull_requests")).toHaveLength(3);
    await act(async () => release());
    await waitFor(() => expect(cards().map((card) => card.getAttribute("data-pr-key"))).toEqual(["r1:9"]));
    expect(callsOf("list_pull_requests")).toHaveLength(3);
  });
});

describe("a failed read", () => {
  it.each([
    { row: "offline with a list held", failure: offline, stale: true, shown: en("errors.NETWORK_OFFLINE") },
    { row: "access denied with a list held", failure: forbidden, stale: false, shown: en("errors.ADO_FORBIDDEN") },
  ])("$row", async ({ failure, stale, shown }) => {
    const client = testQueryClient();
    const heldAt = Date.now() - 120_000;
    for (const filter of FILTERS) client.setQueryData(QueryKeys.prList("contoso", "Web", filter), LISTS[filter], { updatedAt: heldAt });
    handlers.set("list_pull_requests", () => Promise.reject(failure));
    show(client);
    await waitFor(() => expect(callsOf("list_pull_requests")).toHaveLength(3));
    await waitFor(() => expect(client.getQueryState(QueryKeys.prList("contoso", "Web", "assigned_to_me"))?.status).toBe("error"));
    if (stale) {
      expect(screen.getByTestId("pr-list-stale").textContent).toContain("Refresh failed. Showing data from");
      expect(tab("assigned_to_me").getAttribute("aria-label")).toBe(`${TAB_LABEL.assigned_to_me} (2) outdated`);
      expect(cards()).toHaveLength(2);
      expect(screen.queryByRole("alert")).toBeNull();
    } else {
      expect(screen.queryByTestId("pr-list-stale")).toBeNull();
      expect(screen.queryAllByTestId("pr-tab-stale")).toEqual([]);
      expect(screen.getByRole("alert").textContent).toBe(shown);
      expect(cards()).toEqual([]);
    }
  });

  it("wipes a repository's list the service refused, and shows no count for it", async () => {
    const client = testQueryClient();
    const scope = { accountId: "a1", orgId: "o1", orgName: "contoso", projectId: "p1" };
    for (const filter of FILTERS) {
      client.setQueryData(QueryKeys.repositoryPrList(scope, "r1", filter), LISTS[filter], { updatedAt: Date.now() - 120_000 });
    }
    handlers.set("list_repository_pull_requests", () => Promise.reject(forbidden));
    useNavigationStore.getState().openRepositoryPrs("r1", "web");
    show(client);
    await waitFor(() => expect(screen.getByRole("alert").textContent).toBe(en("errors.ADO_FORBIDDEN")));
    expect(client.getQueryData(QueryKeys.repositoryPrList(scope, "r1", "all_active"))).toBeUndefined();
    expect(tab("all_active").getAttribute("aria-label")).toBe(`${TAB_LABEL.all_active} (—)`);
  });
});

describe("refreshing", () => {
  it("reads all three lists past the cache, shows the change and asks the sidebar summary again", async () => {
    const client = testQueryClient();
    const summaryKey = QueryKeys.prSidebarSummary("a1", "contoso", "Web");
    show(client);
    await waitFor(() => expect(cards()).toHaveLength(2));
    client.setQueryData(summaryKey, { totalActive: 4, awaitingMyVote: 1, updatedAt: "2026-12-15T06:00:00+00:00" });
    // The summary's arrival starts a refresh of its own; let it finish first.
    await waitFor(() => expect(callsOf("refresh_pull_requests")).toHaveLength(3));
    await act(async () => {});
    expect(client.getQueryState(summaryKey)?.isInvalidated).toBe(false);
    invoke.mockClear();
    handlers.set("refresh_pull_requests", ({ filter }) => (filter === "assigned_to_me" ? [pr(9, "New on the server")] : LISTS[filter as PrListFilter]));

    const button = screen.getByRole("button", { name: msg("refreshPrList") });
    fireEvent.click(button);
    await waitFor(() => expect(cards().map((c) => c.getAttribute("data-pr-key"))).toEqual(["r1:9"]));
    expect(callsOf("refresh_pull_requests")).toEqual(FILTERS.map((filter) => ({ org: "contoso", project: "Web", filter })));
    expect(client.getQueryState(summaryKey)?.isInvalidated).toBe(true);
    await waitFor(() => expect(screen.getByTestId("pr-list-announcement").textContent).toBe(msg("prListRefreshed")));

    // A second press within a second sends nothing.
    await waitFor(() => expect(button.hasAttribute("disabled")).toBe(false));
    fireEvent.click(button);
    await act(async () => {});
    expect(callsOf("refresh_pull_requests")).toHaveLength(3);
  });

  it("refreshes the lists on each new sidebar summary, but not again for the summary its own refresh asked for", async () => {
    let summaries = 0;
    handlers.set("get_pr_sidebar_summary", () => ({ totalActive: 4, awaitingMyVote: 1, updatedAt: `2026-12-15T06:00:0${summaries++}+00:00` }));
    const client = show(testQueryClient(), true);
    await waitFor(() => expect(callsOf("refresh_pull_requests")).toHaveLength(3));
    await act(async () => {});

    fireEvent.click(screen.getByRole("button", { name: msg("refreshPrList") }));
    await waitFor(() => expect(callsOf("get_pr_sidebar_summary")).toHaveLength(2));
    await act(async () => {});
    expect(callsOf("refresh_pull_requests")).toHaveLength(6);

    await act(async () => void (await client.refetchQueries({ queryKey: QueryKeys.prSidebarSummaryRoot })));
    await waitFor(() => expect(callsOf("refresh_pull_requests")).toHaveLength(9));
  });

  it("refreshes the lists for a summary asked for elsewhere while its own was still out", async () => {
    // A count change invalidates the summary while the refresh's own summary is still on its way:
    // the answer that lands is the other one's, so it refreshes like any new summary.
    let summaries = 0;
    let release: () => void = () => {};
    handlers.set("get_pr_sidebar_summary", () => {
      const summary = { totalActive: 4, awaitingMyVote: 1, updatedAt: `2026-12-15T06:00:0${summaries++}+00:00` };
      return summaries === 2 ? new Promise((resolve) => (release = () => resolve(summary))) : summary;
    });
    const client = show(testQueryClient(), true);
    await waitFor(() => expect(callsOf("refresh_pull_requests")).toHaveLength(3));
    await act(async () => {});

    fireEvent.click(screen.getByRole("button", { name: msg("refreshPrList") }));
    await waitFor(() => expect(callsOf("get_pr_sidebar_summary")).toHaveLength(2));
    await act(async () => void (await client.invalidateQueries({ queryKey: QueryKeys.prSidebarSummaryRoot })));
    expect(callsOf("get_pr_sidebar_summary")).toHaveLength(3);
    await act(async () => release());
    await waitFor(() => expect(callsOf("refresh_pull_requests")).toHaveLength(9));
  });

  it("runs a press of Refresh made while the summary's refresh is still out, once that one is done", async () => {
    const client = testQueryClient();
    show(client);
    await waitFor(() => expect(cards()).toHaveLength(2));
    let release: () => void = () => {};
    const held = new Promise<void>((resolve) => (release = resolve));
    invoke.mockClear();
    handlers.set("refresh_pull_requests", async ({ filter }) => {
      await held;
      return LISTS[filter as PrListFilter];
    });
    client.setQueryData(QueryKeys.prSidebarSummary("a1", "contoso", "Web"), { totalActive: 4, awaitingMyVote: 1, updatedAt: "2026-12-15T06:00:00+00:00" });
    await waitFor(() => expect(callsOf("refresh_pull_requests")).toHaveLength(3));

    fireEvent.click(screen.getByRole("button", { name: msg("refreshPrList") }));
    await act(async () => {});
    expect(callsOf("refresh_pull_requests")).toHaveLength(3);
    await act(async () => release());
    await waitFor(() => expect(callsOf("refresh_pull_requests")).toHaveLength(6));
    await waitFor(() => expect(screen.getByTestId("pr-list-announcement").textContent).toBe(msg("prListRefreshed")));
  });

  it("keeps the lists after a failed refresh and words the failure in the current language", async () => {
    show();
    await waitFor(() => expect(cards()).toHaveLength(2));
    handlers.set("refresh_pull_requests", ({ filter }) => (filter === "created_by_me" ? Promise.reject(offline) : LISTS[filter as PrListFilter]));
    fireEvent.click(screen.getByRole("button", { name: msg("refreshPrList") }));
    const banner = await screen.findByRole("alert");
    expect(banner.textContent).toContain(`Could not refresh PRs: ${en("errors.NETWORK_OFFLINE")}`);
    expect(screen.getByTestId("pr-list-announcement").textContent).toBe(msg("couldNotRefreshPrsKeepingThePreviousList"));
    expect(cards()).toHaveLength(2);

    act(() => setLocale("ko"));
    // The Korean reader gets the back end's own text for a failure without a key of its own.
    expect(screen.getByRole("alert").textContent).toContain(catalogs.ko["common.message.couldNotRefreshPrsValue"].replace("{p0}", "네트워크 연결 없음"));

    handlers.set("refresh_pull_requests", ({ filter }) => LISTS[filter as PrListFilter]);
    fireEvent.click(within(screen.getByRole("alert")).getByRole("button", { name: catalogs.ko["common.message.reloadList"] }));
    await waitFor(() => expect(screen.queryByRole("alert")).toBeNull());
    expect(callsOf("refresh_pull_requests")).toHaveLength(6);
  });

  it("drops a refresh answer that arrives after the tab changed", async () => {
    show();
    await waitFor(() => expect(cards()).toHaveLength(2));
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    handlers.set("refresh_pull_requests", async ({ filter }) => {
      await gate;
      return filter === "assigned_to_me" ? [pr(9, "Late")] : LISTS[filter as PrListFilter];
    });
    fireEvent.click(screen.getByRole("button", { name: msg("refreshPrList") }));
    await waitFor(() => expect(callsOf("refresh_pull_requests")).toHaveLength(3));
    fireEvent.mouseDown(tab("created_by_me"));
    fireEvent.mouseDown(tab("assigned_to_me"));
    await act(async () => release());
    await act(async () => {});
    expect(cards().map((c) => c.getAttribute("data-pr-key"))).toEqual(["r1:1", "r1:2"]);
    expect(screen.queryByRole("alert")).toBeNull();
  });
});

describe("keyboard", () => {
  it("moves the active card with j and k, clamped, but not while typing", async () => {
    show();
    await waitFor(() => expect(cards()).toHaveLength(2));
    const active = () => cards().find((card) => card.getAttribute("aria-current") === "true")?.getAttribute("data-pr-key");
    await waitFor(() => expect(active()).toBe("r1:1"));
    for (const [key, expected] of [["j", "r1:2"], ["J", "r1:2"], ["k", "r1:1"], ["k", "r1:1"]] as const) {
      fireEvent.keyDown(window, { key });
      expect(active(), key).toBe(expected);
    }
    const field = document.createElement("input");
    document.body.append(field);
    fireEvent.keyDown(field, { key: "j" });
    fireEvent.keyDown(window, { key: "j", ctrlKey: true });
    expect(active()).toBe("r1:1");
    field.remove();

    // Only the active card is in the tab order.
    expect(cards().map((card) => card.tabIndex)).toEqual([0, -1]);

    // The active card leaves the list: the one now at its place takes over.
    fireEvent.keyDown(window, { key: "j" });
    handlers.set("refresh_pull_requests", ({ filter }) => (filter === "assigned_to_me" ? [pr(1, "Fix login"), pr(5, "Next")] : []));
    fireEvent.click(screen.getByRole("button", { name: msg("refreshPrList") }));
    await waitFor(() => expect(active()).toBe("r1:5"));
  });
});

describe("a long list", () => {
  const LONG = Array.from({ length: 10_000 }, (_, index) => pr(index + 1, `Change ${index + 1}`));
  beforeEach(() => {
    // jsdom lays nothing out; the window of cards needs a viewport to fill.
    vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(800);
    vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(1000);
    handlers.set("list_pull_requests", ({ filter }) => (filter === "assigned_to_me" ? LONG : LISTS[filter as PrListFilter]));
  });

  it("holds only the cards near the view, and a j or k press draws only the two cards it moves between", async () => {
    show();
    await waitFor(() => expect(cards().length).toBeGreaterThan(0));
    const shown = cards();
    expect(shown.length).toBeLessThanOrEqual(200);
    expect(shown[0].closest("li")?.getAttribute("aria-setsize")).toBe("10000");
    const active = () => cards().find((card) => card.getAttribute("aria-current") === "true")?.getAttribute("data-pr-key");
    await waitFor(() => expect(active()).toBe("r1:1"));
    for (const [key, expected] of [["j", "r1:2"], ["j", "r1:3"], ["k", "r1:2"]] as const) {
      cardDraws.count = 0;
      act(() => void fireEvent.keyDown(window, { key }));
      expect(active(), key).toBe(expected);
      expect(document.activeElement?.getAttribute("data-pr-key"), key).toBe(expected);
      expect(cardDraws.count, key).toBe(2);
    }
  });
});

describe("a change of language", () => {
  it("words the cards already drawn in the new language", async () => {
    handlers.set("list_pull_requests", () => [pr(1, "Fix login")]);
    show();
    const card = await screen.findByText("Fix login");
    const item = card.closest("li")!;
    expect(within(item).getByText(catalogs.en["common.message.noBuild"])).toBeTruthy();
    act(() => setLocale("ko"));
    expect(within(item).getByText(catalogs.ko["common.message.noBuild"])).toBeTruthy();
    expect(within(item).queryByText(catalogs.en["common.message.noBuild"])).toBeNull();
  });
});

describe("the page's first frame", () => {
  const FORTY = Array.from({ length: 40 }, (_, index) => pr(index + 1, `Change ${index + 1}`));

  // The first guess, cards of the usual height below the usual top (84 px from 180 px: eight
  // cards in a window of 700 px), either reaches the window's bottom edge, or falls short and the
  // cards of the least height (70 px) that fill the rest are drawn before the frame, as often as
  // the layout finds the list still short.
  it.each([
    { listTop: 180, rowPx: 84, firstFrame: 8 },
    { listTop: 0, rowPx: 140, firstFrame: 8 },
    { listTop: 100, rowPx: 40, firstFrame: 8 + 5 + 3 },
  ])("draws only the cards from the list's top to the window's bottom edge, then all of them after that frame, in order (rows of $rowPx px from $listTop px)", async ({ listTop, rowPx, firstFrame }) => {
    vi.spyOn(window, "innerHeight", "get").mockReturnValue(700);
    vi.spyOn(HTMLElement.prototype, "getBoundingClientRect").mockImplementation(function (this: HTMLElement) {
      const height = this.tagName === "UL" ? this.children.length * rowPx : 0;
      return DOMRect.fromRect({ x: 0, y: listTop, width: 600, height });
    });
    handlers.set("list_pull_requests", ({ filter }) => (filter === "assigned_to_me" ? FORTY : LISTS[filter as PrListFilter]));
    const { holdRowsForFirstFrame } = await import("../ui/first-frame");
    holdRowsForFirstFrame();
    show();
    await waitFor(() => expect(cards().length).toBeGreaterThan(0));
    const drawn = cards();
    expect(drawn.map((card) => card.getAttribute("data-pr-key"))).toEqual(FORTY.slice(0, firstFrame).map((p) => `r1:${p.id}`));
    // Every card the window shows is drawn, and the last one drawn reaches its bottom edge.
    expect(listTop + drawn.length * rowPx).toBeGreaterThanOrEqual(700);
    expect(cards()[0].closest("li")?.getAttribute("aria-setsize")).toBe("40");
    await waitFor(() => expect(cards().length).toBe(40));
    expect(cards().map((card) => card.getAttribute("data-pr-key"))).toEqual(FORTY.map((p) => `r1:${p.id}`));
    // Once past, nothing is held back: a list shown later is drawn whole at once.
    cleanup();
    show();
    await waitFor(() => expect(cards().length).toBeGreaterThan(0));
    expect(cards()).toHaveLength(40);
  });
});
