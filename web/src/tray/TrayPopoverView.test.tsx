// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { TrayBuildDto, TraySnapshotDto } from "../api/types";
import { catalogs } from "../i18n/catalogs";
import { setLocale } from "../i18n/locale-store";
import { testQueryClient } from "../test/fake-bridge";

type Handler = (args: Record<string, unknown>) => unknown;
const handlers = new Map<string, Handler>();
const listeners = new Map<string, (payload: unknown) => void>();
const invoke = vi.fn(async (command: string, args: Record<string, unknown> = {}) => {
  const handler = handlers.get(command);
  if (!handler) throw new Error(`unexpected command ${command}`);
  return handler(args);
});
vi.mock("../lib/bridge", () => ({
  invoke: (command: string, args: Record<string, unknown>) => invoke(command, args),
  listen: async (event: string, handler: (payload: unknown) => void) => {
    listeners.set(event, handler);
    return () => listeners.delete(event);
  },
}));

const { TrayPopoverView } = await import("./TrayPopoverView");

const msg = (key: string, p0?: unknown) => catalogs.en[`common.message.${key}`].replace("{p0}", String(p0));
const disabled = (element: HTMLElement) => (element as HTMLButtonElement).disabled;
const calls = (command: string) => invoke.mock.calls.filter(([name]) => name === command).map(([, args]) => args);

function failedBuild(id: number, overrides: Partial<TrayBuildDto> = {}): TrayBuildDto {
  return { id, pipelineId: 1, pipelineName: `ci-${id}`, buildNumber: `2026.${id}`, branch: "main", canRequeue: true, ...overrides };
}

function snapshot(overrides: Partial<TraySnapshotDto> = {}): TraySnapshotDto {
  return {
    org: "contoso",
    project: "Web",
    badgeCount: 3,
    pullRequests: [
      {
        id: 42,
        title: "Fix the login",
        author: "Kim",
        sourceBranch: "fix",
        targetBranch: "main",
        status: "active",
        buildStatus: "none",
        approvedCount: 0,
        reviewerCount: 1,
        createdAt: new Date().toISOString(),
        repoId: "repo-1",
        repositoryName: "web",
        project: "Web",
        webUrl: "",
        awaitingMyVote: true,
      },
    ],
    failedBuilds: [failedBuild(7), failedBuild(8, { canRequeue: false })],
    ...overrides,
  };
}

function show() {
  const client = testQueryClient();
  render(
    <QueryClientProvider client={client}>
      <TrayPopoverView />
    </QueryClientProvider>,
  );
}

beforeEach(() => {
  setLocale("en");
  handlers.clear();
  listeners.clear();
  invoke.mockClear();
  handlers.set("open_main_window", () => null);
  handlers.set("quit_app", () => null);
});
afterEach(cleanup);

describe("TrayPopoverView", () => {
  it("shows the count, the workspace, the pull requests and the failed builds", async () => {
    handlers.set("get_tray_snapshot", () => snapshot());
    show();
    expect((await screen.findByLabelText(msg("valuePendingReviews", 3))).textContent).toContain("3");
    expect(screen.getByText("contoso / Web")).toBeTruthy();
    expect(screen.getByText("Fix the login")).toBeTruthy();
    expect(disabled(screen.getByRole("button", { name: msg("rerunValue", "ci-8") }))).toBe(true);
    expect(disabled(screen.getByRole("button", { name: msg("rerunValue", "ci-7") }))).toBe(false);
  });

  it.each([
    ["no badge at 0", snapshot({ badgeCount: 0 })],
    ["only an organisation", snapshot({ project: null, badgeCount: 0 })],
  ])("%s", async (_name, answer) => {
    handlers.set("get_tray_snapshot", () => answer);
    show();
    await screen.findByText("Fix the login");
    expect(screen.queryByLabelText(/pending reviews/)).toBeNull();
    if (answer.project === null) expect(screen.getByText(msg("noWorkspace"))).toBeTruthy();
  });

  it("a failure before any answer shows the error and the empty sections", async () => {
    handlers.set("get_tray_snapshot", () => {
      throw { code: "NETWORK_OFFLINE", message: "오프라인", retryable: true, hint: null };
    });
    show();
    expect((await screen.findByRole("alert")).textContent).toContain(catalogs.en["errors.NETWORK_OFFLINE"]);
    expect(screen.getByText(msg("noFailedBuilds"))).toBeTruthy();
    expect(screen.getByText(msg("noWorkspace"))).toBeTruthy();
  });

  it("a rerun disables every rerun button until it settles, then refreshes", async () => {
    handlers.set("get_tray_snapshot", () => snapshot({ failedBuilds: [failedBuild(7), failedBuild(9)] }));
    let settle: (value: unknown) => void = () => {};
    handlers.set("requeue_build", () => new Promise((resolve) => (settle = resolve)));
    show();
    fireEvent.click(await screen.findByRole("button", { name: msg("rerunValue", "ci-7") }));
    await waitFor(() => expect(disabled(screen.getByRole("button", { name: msg("rerunValue", "ci-9") }))).toBe(true));
    expect(calls("requeue_build")).toEqual([{ org: "contoso", project: "Web", buildId: 7 }]);
    const before = calls("get_tray_snapshot").length;
    settle(failedBuild(70));
    await waitFor(() => expect(calls("get_tray_snapshot").length).toBe(before + 1));
    expect(disabled(screen.getByRole("button", { name: msg("rerunValue", "ci-9") }))).toBe(false);
  });

  it("a rerun without a workspace sends nothing and says so", async () => {
    handlers.set("get_tray_snapshot", () => snapshot({ org: null, project: null }));
    show();
    fireEvent.click(await screen.findByRole("button", { name: msg("rerunValue", "ci-7") }));
    expect((await screen.findByRole("alert")).textContent).toContain(msg("noWorkspaceSelected"));
    expect(calls("requeue_build")).toEqual([]);
  });

  it("opens the main window on a pull request or bare, and quits", async () => {
    handlers.set("get_tray_snapshot", () => snapshot());
    show();
    fireEvent.click(await screen.findByText("Fix the login"));
    fireEvent.click(screen.getByRole("button", { name: msg("openMainWindow") }));
    fireEvent.click(screen.getByRole("button", { name: msg("quit") }));
    expect(calls("open_main_window")).toEqual([
      { prId: 42, repoId: "repo-1", project: "Web" },
      { prId: null, repoId: null, project: null },
    ]);
    expect(calls("quit_app")).toHaveLength(1);
  });

  it("refetches at once on pr-count-changed", async () => {
    handlers.set("get_tray_snapshot", () => snapshot());
    show();
    await screen.findByText("Fix the login");
    await waitFor(() => expect(listeners.has("pr-count-changed")).toBe(true));
    const before = calls("get_tray_snapshot").length;
    listeners.get("pr-count-changed")?.({ count: 4 });
    await waitFor(() => expect(calls("get_tray_snapshot").length).toBe(before + 1));
  });
});
