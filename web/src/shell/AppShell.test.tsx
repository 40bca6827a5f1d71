// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { catalogs } from "../i18n/catalogs";
import { setLocale } from "../i18n/locale-store";
import { INITIAL_NAVIGATION, useNavigationStore } from "../stores/navigation-store";
import { useWorkspaceStore } from "../stores/workspace-store";

const handlers = new Map<string, (payload: unknown) => void>();
vi.mock("../lib/bridge", () => ({
  listen: async (event: string, handler: (payload: unknown) => void) => {
    handlers.set(event, handler);
    return () => handlers.delete(event);
  },
  invoke: () => Promise.reject(new Error("not mocked")),
}));

const api = {
  getAccount: vi.fn(),
  loginWithPat: vi.fn(),
  startPkceLogin: vi.fn(),
  cancelPkceLogin: vi.fn(),
  getCacheStatus: vi.fn(),
  getWorkspaceSelection: vi.fn(),
  listOrganizations: vi.fn(),
  listProjects: vi.fn(),
  setWorkspaceSelection: vi.fn(),
  setTrayWorkspace: vi.fn(),
  setWatchTargets: vi.fn(),
  getBadgeCount: vi.fn(),
  getPrSidebarSummary: vi.fn(),
  listPullRequests: vi.fn(),
  refreshPullRequests: vi.fn(),
  listPipelines: vi.fn(),
};
vi.mock("../api/client", () => ({ ApiClient: api }));

const { AppShell } = await import("./AppShell");
const { createQueryClient } = await import("../data/query-client");
const { QueryKeys } = await import("../data/query-keys");
const { prefetchFirstScreen } = await import("../data/first-screen");

const account = { id: "a1", displayName: "dana kim", authMethod: "pat", organizations: [], offline: false, sessionOnly: false };
const en = (key: string) => catalogs.en[`common.message.${key}`];

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((res) => (resolve = res));
  return { promise, resolve };
}

function show(client = createQueryClient()) {
  render(
    <QueryClientProvider client={client}>
      <AppShell />
    </QueryClientProvider>,
  );
}

beforeEach(() => {
  setLocale("en");
  handlers.clear();
  useWorkspaceStore.getState().reset();
  useNavigationStore.setState(INITIAL_NAVIGATION);
  vi.stubGlobal(
    "ResizeObserver",
    class {
      observe() {}
      disconnect() {}
    },
  );
  Object.values(api).forEach((fn) => fn.mockReset());
  api.getCacheStatus.mockResolvedValue({ enabled: false, stale: false, degraded: false });
  api.getWorkspaceSelection.mockResolvedValue({ organizationId: "o1", projectId: "p1" });
  api.listOrganizations.mockResolvedValue([{ name: "contoso", id: "o1" }]);
  api.listProjects.mockResolvedValue([
    { id: "p1", name: "Web", orgName: "contoso" },
    { id: "p2", name: "Api", orgName: "contoso" },
  ]);
  api.setWorkspaceSelection.mockResolvedValue(null);
  api.setWatchTargets.mockResolvedValue(null);
  api.getBadgeCount.mockResolvedValue(0);
  api.getPrSidebarSummary.mockResolvedValue({ totalActive: 0, awaitingMyVote: 0, updatedAt: "2026-12-15T06:00:00+00:00" });
  api.listPullRequests.mockResolvedValue([]);
  api.refreshPullRequests.mockResolvedValue([]);
  api.listPipelines.mockResolvedValue([]);
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  setLocale("ko");
});

describe("AppShell", () => {
  it("shows only the sign-in screen while signed out, and the shell after a token sign-in", async () => {
    api.getAccount.mockResolvedValueOnce(null).mockResolvedValue(account);
    api.loginWithPat.mockResolvedValue({ state: "success", account });
    api.setTrayWorkspace.mockResolvedValue(null);
    show();
    fireEvent.click(await screen.findByRole("button", { name: en("connectWithAPersonalAccessToken") }));
    expect(screen.queryByRole("navigation")).toBeNull();
    fireEvent.change(screen.getByLabelText("Organization"), { target: { value: "contoso" } });
    fireEvent.change(screen.getByLabelText("Personal Access Token"), { target: { value: "pat" } });
    fireEvent.click(screen.getByRole("button", { name: en("connect") }));
    expect(await screen.findByText("dana kim")).toBeTruthy();
    // The initials the pull request cards give the same name.
    expect(screen.getByText("DK")).toBeTruthy();
    expect(screen.getByRole("navigation")).toBeTruthy();
    // The cache card tells the cache's real state.
    expect(await screen.findByText(en("cacheIsDisabledDataIsAlwaysFetchedRemotelyWithoutCreatingADatabase"))).toBeTruthy();
    // A sign-in the keyring keeps needs no notice.
    expect(screen.queryByTestId("session-only-notice")).toBeNull();
  });

  it.each([
    ["en", catalogs.en],
    ["ko", catalogs.ko],
  ] as const)("says once, in %s, that a sign-in no keyring could keep ends with the run", async (locale, catalog) => {
    setLocale(locale);
    const sessionOnly = { ...account, sessionOnly: true };
    api.getAccount.mockResolvedValueOnce(null).mockResolvedValue(sessionOnly);
    api.loginWithPat.mockResolvedValue({ state: "success", account: sessionOnly });
    api.setTrayWorkspace.mockResolvedValue(null);
    const client = createQueryClient();
    show(client);
    fireEvent.click(await screen.findByRole("button", { name: catalog["common.message.connectWithAPersonalAccessToken"] }));
    fireEvent.change(screen.getByLabelText("Organization"), { target: { value: "contoso" } });
    fireEvent.change(screen.getByLabelText("Personal Access Token"), { target: { value: "pat" } });
    fireEvent.click(screen.getByRole("button", { name: catalog["common.message.connect"] }));
    const notice = await screen.findByTestId("session-only-notice");
    expect(notice.textContent).toBe(catalog["signin.sessionOnly"]);
    expect(screen.getAllByText(catalog["signin.sessionOnly"])).toHaveLength(1);
    fireEvent.click(screen.getByRole("button", { name: catalog["signin.sessionOnlyDismiss"] }));
    expect(screen.queryByTestId("session-only-notice")).toBeNull();
    // A later answer of the same account does not bring it back.
    const asked = api.getAccount.mock.calls.length;
    await act(async () => client.invalidateQueries({ queryKey: QueryKeys.account }));
    await waitFor(() => expect(api.getAccount.mock.calls.length).toBeGreaterThan(asked));
    expect(screen.queryByTestId("session-only-notice")).toBeNull();
  });

  it("opens the saved workspace under the offline banner for the stored sign-in's account, and asks again once it is back", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    try {
      api.getAccount.mockResolvedValueOnce({ ...account, offline: true }).mockResolvedValue({ ...account, offline: false });
      api.setTrayWorkspace.mockResolvedValue(null);
      show();
      expect(await screen.findByText(en("youAreOfflineCachedDataMayNotBeUpToDate"))).toBeTruthy();
      expect(screen.getByRole("navigation")).toBeTruthy();
      const projectsBefore = api.listProjects.mock.calls.length;
      await act(async () => vi.advanceTimersByTimeAsync(3_500));
      await waitFor(() => expect(screen.queryByText(en("youAreOfflineCachedDataMayNotBeUpToDate"))).toBeNull());
      // Back online, what came from the stored copies is asked again.
      await waitFor(() => expect(api.listProjects.mock.calls.length).toBeGreaterThan(projectsBefore));
      // And the account is no longer polled.
      const asked = api.getAccount.mock.calls.length;
      await act(async () => vi.advanceTimersByTimeAsync(10_000));
      expect(api.getAccount).toHaveBeenCalledTimes(asked);
    } finally {
      vi.useRealTimers();
    }
  });

  it.each([
    ["answered before the first render", true],
    ["still on their way at the first render", false],
  ])("takes the first screen's reads made ahead, %s, without asking again", async (_, awaited) => {
    api.getAccount.mockResolvedValue(account);
    api.setTrayWorkspace.mockResolvedValue(null);
    const client = createQueryClient();
    const ahead = prefetchFirstScreen(client);
    if (awaited) await ahead;
    show(client);
    if (awaited) expect(screen.queryByText(en("restoringWorkspace"))).toBeNull();
    await waitFor(() => expect(api.setTrayWorkspace).toHaveBeenCalledWith("contoso", "Web"));
    await ahead;
    await waitFor(() => expect(api.listPullRequests).toHaveBeenCalledTimes(3));
    expect(api.getAccount).toHaveBeenCalledTimes(1);
    expect(api.getWorkspaceSelection).toHaveBeenCalledTimes(1);
    expect(api.listOrganizations).toHaveBeenCalledTimes(1);
    expect(api.listProjects).toHaveBeenCalledTimes(1);
    expect(api.listPullRequests.mock.calls.map((call) => call.slice(0, 3)).sort()).toEqual([
      ["contoso", "Web", "all_active"],
      ["contoso", "Web", "assigned_to_me"],
      ["contoso", "Web", "created_by_me"],
    ]);
    // The saved workspace was found whole: nothing is saved again.
    expect(api.setWorkspaceSelection).not.toHaveBeenCalled();
  });

  it("asks the saved workspace and the organisations beside the account, keeps them under its id, and waits for the lists last", async () => {
    const answer = deferred<typeof account>();
    api.getAccount.mockReturnValue(answer.promise);
    const lists = deferred<[]>();
    api.listPullRequests.mockReturnValue(lists.promise);
    const client = createQueryClient();
    // How many lists were out each time the wait for them began.
    const waits: number[] = [];
    const ahead = prefetchFirstScreen(client, () => waits.push(api.listPullRequests.mock.calls.length));
    await Promise.resolve();
    expect(api.getWorkspaceSelection).toHaveBeenCalledTimes(1);
    expect(api.listOrganizations).toHaveBeenCalledTimes(1);
    answer.resolve(account);
    await waitFor(() => expect(waits).toEqual([3]));
    lists.resolve([]);
    await ahead;
    expect(waits).toEqual([3]);
    expect(client.getQueryData(QueryKeys.workspacePreference("a1"))).toEqual({ organizationId: "o1", projectId: "p1" });
    expect(client.getQueryData(QueryKeys.organizations("a1"))).toEqual([{ name: "contoso", id: "o1" }]);
    expect(api.listProjects).toHaveBeenCalledWith("contoso");
    expect(api.listPullRequests).toHaveBeenCalledTimes(3);
  });

  it("signed out, lets the reads asked beside the account fail unseen and keeps nothing of them", async () => {
    api.getAccount.mockResolvedValue(null);
    api.getWorkspaceSelection.mockRejectedValue({ code: "ADO_UNAUTHORIZED" });
    api.listOrganizations.mockRejectedValue({ code: "ADO_UNAUTHORIZED" });
    const client = createQueryClient();
    const waited = vi.fn();
    await prefetchFirstScreen(client, waited);
    expect(waited).not.toHaveBeenCalled();
    // Their failures settle before the test ends: one left unhandled would fail it.
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(client.getQueryCache().getAll().map((query) => query.queryKey)).toEqual([QueryKeys.account]);
    expect(api.listProjects).not.toHaveBeenCalled();
  });

  it("leaves a saved workspace that is gone to the restoration, which saves the project it falls back to", async () => {
    api.getAccount.mockResolvedValue(account);
    api.getWorkspaceSelection.mockResolvedValue({ organizationId: "o1", projectId: "gone" });
    api.setTrayWorkspace.mockResolvedValue(null);
    const client = createQueryClient();
    await prefetchFirstScreen(client);
    expect(useWorkspaceStore.getState().hydration).toBe("idle");
    show(client);
    await waitFor(() => expect(api.setWorkspaceSelection).toHaveBeenCalledWith("o1", "p1"));
    expect(api.listProjects).toHaveBeenCalledTimes(1);
  });

  it("hands over only the last workspace and asks the badge only for it", async () => {
    api.getAccount.mockResolvedValue(account);
    const first = deferred<null>();
    api.setTrayWorkspace.mockReturnValueOnce(first.promise).mockResolvedValue(null);
    show();
    await waitFor(() => expect(api.setTrayWorkspace).toHaveBeenCalledWith("contoso", "Web"));
    fireEvent.change(await screen.findByRole("combobox", { name: en("chooseProject") }), { target: { value: "p2" } });
    await act(async () => first.resolve(null));
    await waitFor(() => expect(api.getBadgeCount).toHaveBeenCalledTimes(1));
    expect(api.setTrayWorkspace.mock.calls).toEqual([
      ["contoso", "Web"],
      ["contoso", "Api"],
    ]);
    expect(api.setWatchTargets.mock.calls).toEqual([["contoso", "Api"]]);
  });

  it("asks the sidebar summary, the badge and the running pipelines once the lists' first reads are in, so that none competes with them", async () => {
    api.getAccount.mockResolvedValue(account);
    api.setTrayWorkspace.mockResolvedValue(null);
    const lists = deferred<[]>();
    api.listPullRequests.mockReturnValue(lists.promise);
    show();
    // The shown tab's read goes first; the other two wait for it.
    await waitFor(() => expect(api.listPullRequests).toHaveBeenCalledTimes(1));
    await waitFor(() => expect(api.setWatchTargets).toHaveBeenCalled());
    await act(async () => {});
    expect(api.getPrSidebarSummary).not.toHaveBeenCalled();
    expect(api.getBadgeCount).not.toHaveBeenCalled();
    expect(api.listPipelines).not.toHaveBeenCalled();
    expect(api.refreshPullRequests).not.toHaveBeenCalled();
    await act(async () => lists.resolve([]));
    await waitFor(() => expect(api.getPrSidebarSummary).toHaveBeenCalledTimes(1));
    expect(api.getBadgeCount).toHaveBeenCalledTimes(1);
    expect(api.listPipelines).toHaveBeenCalledWith("contoso", "Web");
    // Each new summary still refreshes the lists, once they are in.
    await waitFor(() => expect(api.refreshPullRequests).toHaveBeenCalledTimes(3));
    expect(api.listPullRequests).toHaveBeenCalledTimes(3);
  });

  it("keeps the badge off after a failed hand-over, and opens a pull request on the back end's request", async () => {
    api.getAccount.mockResolvedValue(account);
    api.setTrayWorkspace.mockRejectedValue({ code: "TRAY_FAILED", message: "no", retryable: false, hint: null });
    show();
    await waitFor(() => expect(api.setTrayWorkspace).toHaveBeenCalled());
    // The build watcher is still told; the badge stays off.
    await waitFor(() => expect(api.setWatchTargets.mock.calls).toEqual([["contoso", "Web"]]));
    await act(async () => {});
    expect(api.getBadgeCount).not.toHaveBeenCalled();
    await waitFor(() => expect(handlers.has("open-pull-request")).toBe(true));
    useNavigationStore.setState({ view: "settings", paletteOpen: true });
    act(() => handlers.get("open-pull-request")!({ prId: 7, repoId: "r", project: "Web" }));
    expect(useNavigationStore.getState()).toMatchObject({ view: "pr", paletteOpen: false, selectedPr: { prId: 7, repoId: "r", project: "Web" } });
  });

  it("shows the running pipelines of the workspace on the sidebar's Pipelines entry", async () => {
    api.getAccount.mockResolvedValue(account);
    api.setTrayWorkspace.mockResolvedValue(null);
    const latest = (id: number, status: string) => ({ id, pipelineId: id, pipelineName: "ci", buildNumber: "1", branch: "main", status, result: null, startedAt: null, finishedAt: null, canRequeue: false, webUrl: "" });
    api.listPipelines.mockResolvedValue([
      { id: 1, name: "api", path: "\\", queueStatus: "enabled", webUrl: "", latestBuild: latest(1, "in_progress") },
      { id: 2, name: "web", path: "\\", queueStatus: "enabled", webUrl: "", latestBuild: latest(2, "completed") },
      { id: 3, name: "docs", path: "\\", queueStatus: "enabled", webUrl: "", latestBuild: null },
    ]);
    show();
    expect(await screen.findByRole("button", { name: catalogs.en["common.message.pipelinesValueRunningValue"].replace("{p0}", "1").replace("{p1}", "") })).toBeTruthy();
    expect(api.listPipelines).toHaveBeenCalledWith("contoso", "Web");
  });

  it("ignores build events until the workspace is ready", async () => {
    api.getAccount.mockResolvedValue(account);
    api.listOrganizations.mockReturnValue(new Promise(() => {}));
    const client = createQueryClient();
    const invalidate = vi.spyOn(client, "invalidateQueries");
    show(client);
    expect(await screen.findByText(en("restoringWorkspace"))).toBeTruthy();
    await waitFor(() => expect(handlers.has("build-status-changed")).toBe(true));
    act(() => handlers.get("build-status-changed")!({ id: 5, pipelineId: 2 }));
    expect(invalidate).not.toHaveBeenCalled();
  });
});
