// @vitest-environment jsdom
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { QueryKeys } from "../data/query-keys";
import { catalogs } from "../i18n/catalogs";
import { setLocale } from "../i18n/locale-store";

const invoke = vi.fn<(command: string, args: Record<string, unknown>) => Promise<unknown>>();
vi.mock("../lib/bridge", () => ({
  invoke: (command: string, args: Record<string, unknown>) => invoke(command, args),
  listen: async () => () => {},
}));

const { previewPlacement, WorkItemLinkPreview } = await import("./WorkItemLinkPreview");

const SCOPE = { accountId: "me", orgId: "org-1", orgName: "MyOrg", projectId: "Web" };
const RELATION = { sourceId: 5, sourceRevision: 3, relationIndex: 0 };
const en = (key: string) => catalogs.en[`workItems.${key}`];

function preview(overrides: Record<string, unknown> = {}) {
  return {
    summary: {
      id: 7,
      title: "Sign in with a passkey",
      workItemType: "User Story",
      typeColor: "#009CCC",
      state: "Active",
      stateColor: "#007acc",
      assignedTo: null,
      changedAt: "2026-11-01T09:00:00Z",
    },
    descriptionText: "First line\nSecond line",
    truncated: true,
    ...overrides,
  };
}

function show(client: QueryClient, handlers: { onClose?: () => void; onOpenTarget?: () => void } = {}) {
  const anchor = document.createElement("button");
  document.body.append(anchor);
  const onKey = vi.fn();
  window.addEventListener("keydown", onKey);
  const onClose = vi.fn(handlers.onClose);
  const onOpenTarget = vi.fn(handlers.onOpenTarget);
  render(
    <QueryClientProvider client={client}>
      <WorkItemLinkPreview scope={SCOPE} relation={RELATION} anchor={anchor} opening={false} onClose={onClose} onOpenTarget={onOpenTarget} />
    </QueryClientProvider>,
  );
  return { anchor, onKey, onClose, onOpenTarget, done: () => window.removeEventListener("keydown", onKey) };
}

beforeEach(() => setLocale("en"));
afterEach(() => {
  cleanup();
  invoke.mockReset();
  document.body.innerHTML = "";
});

describe("link preview placement", () => {
  it("opens below while it fits or there is less room above, else above, never past an edge", () => {
    const cases: { anchor: { top: number; bottom: number; right: number }; vw: number; vh: number; top: number; left: number }[] = [
      // Room below: just under the anchor, its right edge at the anchor's.
      { anchor: { top: 100, bottom: 130, right: 800 }, vw: 1200, vh: 900, top: 138, left: 440 },
      // Near the bottom: above the anchor.
      { anchor: { top: 800, bottom: 830, right: 800 }, vw: 1200, vh: 900, top: 432, left: 440 },
      // Little room either way, more below: below, pushed up to keep its height inside.
      { anchor: { top: 250, bottom: 280, right: 800 }, vw: 1200, vh: 600, top: 224, left: 440 },
      // A narrow window: as wide as it allows, 16 px from the left.
      { anchor: { top: 100, bottom: 130, right: 50 }, vw: 300, vh: 900, top: 138, left: 16 },
      // A short window: never above the top edge.
      { anchor: { top: 150, bottom: 170, right: 400 }, vw: 1200, vh: 200, top: 16, left: 40 },
    ];
    for (const { anchor, vw, vh, top, left } of cases) {
      const placed = previewPlacement(anchor, vw, vh);
      expect({ top: placed.top, left: placed.left }, JSON.stringify(anchor)).toEqual({ top, left });
      expect(placed.width).toBe(Math.min(360, vw - 32));
      expect(placed.maxHeight).toBe(Math.min(360, vh - 32));
    }
  });
});

describe("link preview", () => {
  it("shows the item, closes on Escape alone and gives the focus back", async () => {
    invoke.mockResolvedValue(preview());
    const client = new QueryClient();
    const shown = show(client);
    await screen.findByText("Sign in with a passkey");
    expect(invoke).toHaveBeenCalledWith("preview_work_item_relation", { scope: SCOPE, relation: RELATION });
    expect(screen.getByText(`First line\nSecond line${en("previewPartial")}`, { normalizer: (t) => t })).toBeTruthy();
    expect(screen.getByText(en("previewAssignee").replace("{name}", en("previewUnassigned")))).toBeTruthy();

    fireEvent.keyDown(window, { key: "Escape" });
    expect(shown.onClose).toHaveBeenCalledTimes(1);
    expect(shown.onKey).not.toHaveBeenCalled();
    expect(document.activeElement).toBe(shown.anchor);
    shown.done();
  });

  it("opens the target from its footer and closes on a press outside", async () => {
    invoke.mockResolvedValue(preview({ descriptionText: "", truncated: false }));
    const shown = show(new QueryClient());
    await screen.findByText(en("noDescription"));
    fireEvent.click(screen.getByRole("button", { name: en("openThisItem") }));
    expect(shown.onOpenTarget).toHaveBeenCalledTimes(1);
    fireEvent.pointerDown(screen.getByText(en("noDescription")));
    expect(shown.onClose).not.toHaveBeenCalled();
    fireEvent.pointerDown(document.body);
    expect(shown.onClose).toHaveBeenCalledTimes(1);
    shown.done();
  });

  it("forgets an answer that cannot change by asking again, keeps one that can", async () => {
    const key = QueryKeys.workItemLinkPreview(SCOPE, 5, 3, 0);
    for (const [code, forgotten] of [
      ["WORK_ITEM_NOT_FOUND", true],
      ["ADO_FORBIDDEN", true],
      ["NETWORK_OFFLINE", false],
    ] as const) {
      invoke.mockRejectedValue({ code, message: code, retryable: false, hint: null });
      const client = new QueryClient();
      const shown = show(client);
      await screen.findByRole("alert");
      await waitFor(() => expect(client.getQueryCache().find({ queryKey: key, exact: true }) === undefined).toBe(forgotten));
      expect(screen.getByRole("heading").textContent).toBe(en("previewTitle"));
      shown.done();
      cleanup();
    }
  });
});
