// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { catalogs } from "../i18n/catalogs";
import { setLocale } from "../i18n/locale-store";
import { callsOf, handlers, invoke, testQueryClient } from "../test/fake-bridge";

vi.mock("../lib/bridge", async () => (await import("../test/fake-bridge")).bridgeModule);

const { WorkItemDetailPane } = await import("./WorkItemDetailPane");

const SCOPE = { accountId: "me", orgId: "org-1", orgName: "MyOrg", projectId: "Web" };
const en = (key: string) => catalogs.en[key];
// What an English reader gets of a failure record: the catalog's text of its code.
const shown = (error: { code: string; message: string }) => en(`errors.${error.code}`) ?? error.message;

function detail(rev: number) {
  return {
    id: 5, rev, title: "Sign in with a passkey", workItemType: "User Story", typeColor: "#009CCC", state: "Active",
    stateColor: "#007acc", stateCategory: "InProgress", assignedTo: null,
    priority: 2, iterationPath: null, changedAt: "2026-11-01T09:00:00Z", descriptionHtml: '<p>See <a href="https://evil.example/x">the notes</a> and <a>a bare one</a>.</p>',
    acceptanceCriteriaHtml: null, contentTruncated: false, areaPath: null, tags: [], availableStates: [],
  };
}

const link = {
  relationIndex: 0, relationType: "Hyperlink", label: "Design notes", targetId: null, kind: "external",
  status: "unsupported", summary: null, canOpenExternal: true,
};

const changed = { code: "WORK_ITEM_RELATION_CHANGED", message: "The links changed.", retryable: false, hint: null };
const opener = { code: "INTERNAL", message: "내부 오류: no handler for https", retryable: true, hint: null };
const refused = { code: "URL_NOT_ALLOWED", message: "허용되지 않은 창입니다", retryable: false, hint: null };

let rev = 3;
beforeEach(() => {
  setLocale("en");
  rev = 3;
  invoke.mockClear();
  handlers.clear();
  handlers.set("get_work_item", () => detail(rev));
  handlers.set("list_work_item_links", ({ sourceRevision }) => ({ sourceRevision, rows: [link], nextOffset: null }));
  handlers.set("list_work_item_comments", () => ({ comments: [], continuationToken: null }));
});
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

function show(commentText = "") {
  render(
    <QueryClientProvider client={testQueryClient()}>
      <WorkItemDetailPane
        scope={SCOPE} id={5} outsideList={false} canGoBack={false} pendingKey={null} onBack={() => {}} onGoBack={() => {}}
        onOpenRelation={() => {}} commentText={commentText} setCommentText={() => {}} onWriteStateChange={() => {}} announce={() => {}}
      />
    </QueryClientProvider>,
  );
}

// The first render of the pane takes a while on a busy machine.
const row = async () => (await screen.findByText("Design notes", {}, { timeout: 5_000 })).closest("li")!;

describe("work item detail: what a refused open says", () => {
  it.each([
    { error: opener, offersRefresh: false },
    { error: changed, offersRefresh: true },
  ])("shows $error.code from opening a link externally in its row", async ({ error, offersRefresh }) => {
    handlers.set("open_work_item_relation", async () => {
      throw error;
    });
    show();
    const item = await row();
    fireEvent.click(within(item).getByRole("button", { name: en("workItems.openExternally") }));
    const alert = await within(item).findByRole("alert");
    expect(alert.textContent).toContain(shown(error));
    const refresh = within(alert).queryByRole("button", { name: en("workItems.refreshLinks") });
    expect(refresh !== null).toBe(offersRefresh);
    if (!refresh) return;
    // The way out reads the source again and lists its links under the new revision.
    rev = 4;
    fireEvent.click(refresh);
    await waitFor(() => expect(callsOf("list_work_item_links").map((args) => args?.sourceRevision)).toEqual([3, 4]));
  });

  it("says when the back end refuses a link of the description, and when a link has no address", async () => {
    handlers.set("open_confirmed_work_item_link", async () => {
      throw refused;
    });
    vi.spyOn(window, "confirm").mockReturnValue(true);
    show();
    fireEvent.click(await screen.findByText("the notes", {}, { timeout: 5_000 }));
    const block = screen.getByText("the notes").closest("[data-work-item-html]")!.parentElement!;
    expect((await within(block).findByRole("alert")).textContent).toBe(shown(refused));
    expect(callsOf("open_confirmed_work_item_link")).toEqual([{ url: "https://evil.example/x" }]);
    fireEvent.click(screen.getByText("a bare one"));
    expect(within(block).getByRole("alert").textContent).toBe(en("workItems.linkUnsupported"));
  });
});

describe("a write whose outcome is not known", () => {
  it.each([
    {
      name: "state change",
      command: "update_work_item_state",
      code: "WRITE_OUTCOME_UNKNOWN",
      reads: "get_work_item",
      start: async () => {
        const select = await screen.findByRole("combobox", { name: en("workItems.changeState") });
        fireEvent.change(select, { target: { value: "Resolved" } });
      },
    },
    {
      name: "comment",
      command: "add_work_item_comment",
      code: "WORK_ITEM_COMMENT_OUTCOME_UNKNOWN",
      reads: "list_work_item_comments",
      start: async () => {
        fireEvent.change(await screen.findByRole("textbox", { name: en("workItems.comment") }), { target: { value: "Done" } });
        fireEvent.click(screen.getByRole("button", { name: en("workItems.post") }));
      },
    },
  ])("after a $name offers reading it again", async ({ command, code, reads, start }) => {
    handlers.set("get_work_item", () => ({ ...detail(rev), availableStates: [{ name: "Active" }, { name: "Resolved" }] }));
    handlers.set(command, async () => {
      throw { code, message: "unknown", retryable: false, hint: null };
    });
    show("Done");
    await start();
    const failure = (await screen.findByText(en(`errors.${code}`))).closest<HTMLElement>("[role='alert']")!;
    const before = callsOf(reads).length;
    fireEvent.click(within(failure).getByRole("button", { name: en("workItems.loadLatest") }));
    await waitFor(() => expect(callsOf(reads).length).toBeGreaterThan(before));
    await waitFor(() => expect(screen.queryByText(en(`errors.${code}`))).toBeNull());
    expect(callsOf(command)).toHaveLength(1);
  });
});
