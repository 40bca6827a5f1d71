// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { catalogs } from "../../i18n/catalogs";
import { setLocale } from "../../i18n/locale-store";
import { useWorkspaceStore } from "../../stores/workspace-store";
import { callsOf, handlers, invoke, testQueryClient } from "../../test/fake-bridge";
import type { ChangedFilesDto, FileDiffDto, PrDetailDto } from "../../api/review-types";

vi.mock("../../lib/bridge", async () => (await import("../../test/fake-bridge")).bridgeModule);

const { PullRequestDetailView } = await import("./PullRequestDetailView");
const msg = (key: string) => catalogs.en[`common.message.${key}`];

const DETAIL: PrDetailDto = {
  id: 7, title: "Fix login", author: "Dana Kim", sourceBranch: "feature/x", targetBranch: "main", status: "active",
  buildStatus: "succeeded", approvedCount: 0, reviewerCount: 1, createdAt: "2026-12-15T06:00:00+00:00", repoId: "r1",
  repositoryName: "web", project: "Web", webUrl: "https://example.invalid/pr/7", awaitingMyVote: true,
  description: "Line one\nLine two", isDraft: false, sourceCommitId: "a".repeat(40), mergeStatus: "succeeded", myVote: 0,
  reviewers: [{ id: "u1", displayName: "Lee Park", vote: "approved", isRequired: true }],
};
const FILES: ChangedFilesDto = {
  iterationId: 3,
  files: [
    // As the back end sends them: the service's change lists have no line counts.
    { path: "/src/app/b.ts", changeType: "edit", addedLines: 0, deletedLines: 0 },
    { path: "/src/app/a.ts", changeType: "add", addedLines: 0, deletedLines: 0 },
  ],
};
const DIFF: FileDiffDto = {
  path: "/src/app/b.ts",
  hunks: [{ oldStart: 4, newStart: 4, lines: [{ kind: "context", content: "keep" }, { kind: "deleted", content: "old" }, { kind: "added", content: "new" }] }],
};

beforeAll(() => {
  setLocale("en");
  // jsdom lays nothing out; the virtual list needs a viewport to draw rows into.
  Object.defineProperty(HTMLElement.prototype, "clientHeight", { configurable: true, get: () => 600 });
  Object.defineProperty(HTMLElement.prototype, "clientWidth", { configurable: true, get: () => 800 });
});

beforeEach(() => {
  handlers.clear();
  invoke.mockClear();
  useWorkspaceStore.setState({ org: "contoso", project: "Web", accountId: "a1" });
  handlers.set("get_pull_request", () => DETAIL);
  handlers.set("get_account", () => ({ id: "a1", displayName: "Me", authMethod: "pat", organizations: [] }));
  handlers.set("get_pull_request_files", () => FILES);
  handlers.set("get_pull_request_diff", () => DIFF);
  handlers.set("get_pr_review_progress", () => ({ iterationId: 3, viewedPaths: [], persisted: true }));
  handlers.set("list_pr_threads", () => ({ threads: [], fetchedAt: new Date().toISOString() }));
  handlers.set("get_pr_completion_readiness", () => ({ state: "ready", sourceCommitId: "a".repeat(40), blockers: [], checkedAt: "t1" }));
});
afterEach(cleanup);

function show(overrides: Partial<{ onBack: () => void; onAnnounce: (text: unknown) => void }> = {}) {
  const client = testQueryClient();
  const onBack = overrides.onBack ?? vi.fn();
  render(
    <QueryClientProvider client={client}>
      <PullRequestDetailView prId={7} repoId="r1" project="Web" onBack={onBack} onApproved={async () => {}} onCompleted={async () => {}} announcement={null} onAnnounce={overrides.onAnnounce ?? (() => {})} />
    </QueryClientProvider>,
  );
  return { onBack };
}

const space = () => fireEvent.keyDown(window, { key: " ", code: "Space" });
const fileRow = (path: string) => document.querySelector<HTMLElement>(`[data-file-path='${path}']`)!;

describe("pull request detail", () => {
  it("shows the header, reviewers, the merged tree and the first sent file's numbered diff", async () => {
    show();
    expect(await screen.findByRole("heading", { name: "#7 Fix login" })).toHaveProperty("dataset.prDetailId", "7");
    expect(screen.getByText("Lee Park")).toBeTruthy();
    expect(screen.getByLabelText("Lee Park, required reviewer")).toBeTruthy();
    expect(await screen.findByText("src/app")).toBeTruthy();
    expect(screen.getByText(`${msg("changedFilesVariant2")}2${msg("reviewed")} 0 / 2`)).toBeTruthy();
    await waitFor(() => expect(fileRow("/src/app/b.ts").getAttribute("aria-current")).toBe("true"));
    const deleted = await screen.findByTestId("diff-line-deleted");
    expect(deleted.textContent).toBe("5-old");
    expect(screen.getByTestId("diff-line-added").textContent).toBe("5+new");
    expect(screen.getByText("@@ -4 +4 @@")).toBeTruthy();
  });

  it("counts a file's lines from its diff once read, and shows no counts for one not read yet", async () => {
    show();
    await screen.findByTestId("diff-line-deleted");
    const counts = (path: string) =>
      [...fileRow(path).querySelectorAll("[data-testid^='file-']")].map((element) => element.textContent);
    await waitFor(() => expect(counts("/src/app/b.ts")).toEqual(["+1", "-1"]));
    expect(counts("/src/app/a.ts")).toEqual([]);
  });

  it.each([
    { persisted: true, shown: false },
    { persisted: false, shown: true },
  ])("shows the note about a disabled cache only when the progress is not kept (persisted $persisted)", async ({ persisted, shown }) => {
    handlers.set("get_pr_review_progress", () => ({ iterationId: 3, viewedPaths: [], persisted }));
    show();
    await waitFor(() => expect(invoke).toHaveBeenCalledWith("get_pr_review_progress", expect.anything()));
    await screen.findByTestId("diff-line-deleted");
    expect(screen.queryByText(msg("withCacheDisabledViewedProgressIsKeptOnlyForThisSession")) !== null).toBe(shown);
  });

  it("sends one save for two quick Space presses", async () => {
    let finish: (value: unknown) => void = () => {};
    handlers.set("set_pr_review_progress", () => new Promise((resolve) => (finish = resolve)));
    show();
    // The loaded progress replaces the marks, so the presses come after it.
    await waitFor(() => expect(invoke).toHaveBeenCalledWith("get_pr_review_progress", expect.anything()));
    await screen.findByTestId("diff-line-deleted");
    space();
    space();
    expect(invoke.mock.calls.filter(([command]) => command === "set_pr_review_progress")).toHaveLength(1);
    expect(invoke).toHaveBeenCalledWith("set_pr_review_progress", expect.objectContaining({ iterationId: 3, viewedPaths: ["/src/app/b.ts"] }));
    expect(fileRow("/src/app/b.ts").getAttribute("aria-pressed")).toBe("true");
    await act(async () => finish({ iterationId: 3, viewedPaths: ["/src/app/b.ts"], persisted: true }));
    expect(fileRow("/src/app/b.ts").getAttribute("aria-pressed")).toBe("true");
  });

  it("puts the marks back and shows the failure when a save fails", async () => {
    handlers.set("get_pr_review_progress", () => ({ iterationId: 3, viewedPaths: ["/src/app/a.ts"], persisted: true }));
    handlers.set("set_pr_review_progress", async () => {
      throw { code: "MAPPING_FAILED", message: "refused", retryable: false, hint: null, messageKey: "" };
    });
    show();
    await waitFor(() => expect(fileRow("/src/app/a.ts").getAttribute("aria-pressed")).toBe("true"));
    space();
    expect((await screen.findByRole("alert")).textContent).toBe("refused");
    expect(fileRow("/src/app/b.ts").getAttribute("aria-pressed")).toBe("false");
    expect(fileRow("/src/app/a.ts").getAttribute("aria-pressed")).toBe("true");
  });

  it.each([
    { code: "WRITE_OUTCOME_UNKNOWN", offersReload: true, announced: catalogs.en["errors.WRITE_OUTCOME_UNKNOWN"] },
    { code: "ADO_BAD_REQUEST", offersReload: false, announced: msg("couldNotPostTheCommentYourDraftIsPreserved") },
  ])("a comment failing with $code offers a reload only when it may have been posted", async ({ code, offersReload, announced }) => {
    handlers.set("comment_pull_request", async () => {
      throw { code, message: "refused", retryable: false, hint: null };
    });
    const onAnnounce = vi.fn();
    show({ onAnnounce });
    await screen.findByRole("heading", { name: "#7 Fix login" });
    fireEvent.change(screen.getByLabelText(msg("comment")), { target: { value: "Looks good" } });
    fireEvent.click(screen.getByRole("button", { name: msg("send") }));
    const alert = await screen.findByRole("alert");
    await waitFor(() => expect(onAnnounce).toHaveBeenCalled());
    expect(catalogs.en[(onAnnounce.mock.calls.at(-1)![0] as { key: string }).key]).toBe(announced);
    const reload = Array.from(alert.querySelectorAll("button")).filter((button) => button.textContent === msg("refreshComments"));
    expect(reload).toHaveLength(offersReload ? 1 : 0);
    if (!offersReload) return;
    const reads = () => invoke.mock.calls.filter(([command]) => command === "list_pr_threads").length;
    const before = reads();
    fireEvent.click(reload[0]);
    await waitFor(() => expect(reads()).toBe(before + 1));
    await waitFor(() => expect(screen.queryByRole("alert")).toBeNull());
    expect(invoke.mock.calls.filter(([command]) => command === "comment_pull_request")).toHaveLength(1);
  });

  it("moves through files in the sent order with j and k, and ignores keys typed into the comment box", async () => {
    const { onBack } = show();
    await waitFor(() => expect(fileRow("/src/app/b.ts").getAttribute("aria-current")).toBe("true"));
    fireEvent.keyDown(window, { key: "j" });
    expect(fileRow("/src/app/a.ts").getAttribute("aria-current")).toBe("true");
    fireEvent.keyDown(window, { key: "j" });
    expect(fileRow("/src/app/a.ts").getAttribute("aria-current")).toBe("true");
    const box = screen.getByLabelText(msg("comment"));
    fireEvent.keyDown(box, { key: "k" });
    fireEvent.keyDown(box, { key: "Escape" });
    expect(fileRow("/src/app/a.ts").getAttribute("aria-current")).toBe("true");
    expect(onBack).not.toHaveBeenCalled();
    fireEvent.keyDown(window, { key: "Escape" });
    expect(onBack).toHaveBeenCalledOnce();
  });

  it("asks no completion readiness for a draft and says why it cannot be completed", async () => {
    handlers.set("get_pull_request", () => ({ ...DETAIL, isDraft: true }));
    show();
    await screen.findByRole("heading", { name: "#7 Fix login" });
    // The readiness of an active pull request is asked as soon as its detail and account are known.
    await waitFor(() => expect(invoke).toHaveBeenCalledWith("get_pull_request_files", expect.anything()));
    const line = await screen.findByText(msg("draftPrsCannotBeCompleted"));
    expect(line.closest("[data-readiness]")?.getAttribute("data-readiness")).toBe("blocked");
    expect(screen.getByRole("button", { name: msg("completePr") }).hasAttribute("disabled")).toBe(true);
    await new Promise((resolve) => setTimeout(resolve, 50));
    expect(invoke.mock.calls.filter(([command]) => command === "get_pr_completion_readiness")).toHaveLength(0);
  });

  it("asks the completion readiness of a pull request that is not a draft", async () => {
    show();
    await waitFor(() => expect(invoke).toHaveBeenCalledWith("get_pr_completion_readiness", expect.objectContaining({ prId: 7 })));
    expect(await screen.findByText(msg("requiredPoliciesPassedYouCanCompleteThePr"))).toBeTruthy();
  });

  it("approves with Control+Enter pressed twice: the first takes the focus to Approve; and says so instead of voting again", async () => {
    handlers.set("vote_pull_request", () => ({ prId: 7, appliedVote: "approved", updatedAt: "t" }));
    const first = vi.fn();
    show({ onAnnounce: first });
    await screen.findByRole("heading", { name: "#7 Fix login" });
    const approve = screen.getByRole("button", { name: msg("approve") });
    // A slip after the comment box lost the focus casts no vote.
    screen.getByRole("heading", { name: "#7 Fix login" }).focus();
    fireEvent.keyDown(document.activeElement!, { key: "Enter", ctrlKey: true });
    expect(document.activeElement).toBe(approve);
    expect(first).toHaveBeenCalledWith({ key: "common.message.pressValueAgainToApprove", args: { p0: "Ctrl+⏎" } });
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(invoke.mock.calls.filter(([command]) => command === "vote_pull_request")).toHaveLength(0);
    fireEvent.keyDown(approve, { key: "Enter", ctrlKey: true });
    await waitFor(() => expect(invoke).toHaveBeenCalledWith("vote_pull_request", { org: "contoso", repoId: "r1", prId: 7, vote: "approved" }));
    expect(invoke.mock.calls.filter(([command]) => command === "vote_pull_request")).toHaveLength(1);
    cleanup();
    invoke.mockClear();
    handlers.set("get_pull_request", () => ({ ...DETAIL, myVote: 10 }));
    const onAnnounce = vi.fn();
    show({ onAnnounce });
    await screen.findByRole("heading", { name: "#7 Fix login" });
    fireEvent.keyDown(window, { key: "Enter", ctrlKey: true });
    expect(onAnnounce).toHaveBeenCalledWith({ key: "common.message.alreadyApproved" });
    expect(invoke.mock.calls.filter(([command]) => command === "vote_pull_request")).toHaveLength(0);
  });
});

describe("answers that come after the pull request left the screen", () => {
  const THREAD = {
    id: 11, status: "active", replyAllowed: true, rootCommentId: 1,
    comments: [{ id: 1, parentCommentId: 0, author: { id: "u1", displayName: "Lee Park" }, content: "Why?", publishedAt: "2026-12-15T06:00:00Z", updatedAt: null, kind: "text", deleted: false, truncated: false }],
  };
  const held = () => {
    let release: (value: unknown) => void = () => {};
    const answer = new Promise((resolve) => (release = resolve));
    return { handler: () => answer, release: (value: unknown) => release(value) };
  };

  function mount(prId: number, callbacks: { onApproved: () => Promise<void>; onCompleted: () => Promise<void>; onAnnounce: (text: unknown) => void }) {
    const client = testQueryClient();
    const tree = (id: number) => (
      <QueryClientProvider client={client}>
        <PullRequestDetailView prId={id} repoId="r1" project="Web" onBack={() => {}} announcement={null} {...callbacks} />
      </QueryClientProvider>
    );
    const view = render(tree(prId));
    return { client, next: (id: number) => view.rerender(tree(id)), leave: () => view.unmount() };
  }

  // Each action is started on #7 and answered once the user has gone back (the detail unmounts) or
  // the detail has moved on to #8; the answer may only write #7's own cache entry.
  const ACTIONS = [
    {
      name: "a vote",
      command: "vote_pull_request",
      answer: { prId: 7, appliedVote: "approved", updatedAt: "t" },
      start: async () => fireEvent.click(await screen.findByRole("button", { name: msg("approve") })),
    },
    {
      name: "a check of an unknown completion",
      command: "get_pull_request_fresh",
      answer: { ...DETAIL, status: "completed", mergeStatus: "succeeded" },
      start: async () => {
        handlers.set("complete_pull_request", async () => {
          throw { code: "PR_COMPLETE_UNKNOWN", message: "unknown", retryable: false, hint: null };
        });
        await screen.findByText(msg("requiredPoliciesPassedYouCanCompleteThePr"));
        fireEvent.click(screen.getByRole("button", { name: msg("completePr") }));
        const buttons = await screen.findAllByRole("button", { name: msg("completePr") });
        fireEvent.click(buttons.at(-1)!);
        fireEvent.click(await screen.findByRole("button", { name: msg("refreshStatus") }));
      },
    },
    {
      name: "a comment",
      command: "comment_pull_request",
      answer: { threadId: 12, commentId: 2 },
      start: async () => {
        await screen.findByRole("heading", { name: "#7 PR 7" });
        fireEvent.change(screen.getByLabelText(msg("comment")), { target: { value: "Looks good" } });
        fireEvent.click(screen.getByRole("button", { name: msg("send") }));
      },
    },
    {
      name: "a reply",
      command: "reply_pr_thread",
      answer: { threadId: 11, commentId: 3 },
      start: async () => {
        fireEvent.click(await screen.findByRole("button", { name: msg("reply") }));
        fireEvent.change(screen.getByLabelText(msg("reply")), { target: { value: "Because" } });
        fireEvent.click(screen.getByRole("button", { name: msg("sendReply") }));
      },
    },
  ];

  it.each(ACTIONS.flatMap((action) => (["leaves", "moves on"] as const).map((way) => ({ ...action, way }))))(
    "$name answered after the detail $way acts on nothing shown",
    async ({ command, answer, start, way }) => {
      handlers.set("get_pull_request", ({ prId }) => ({ ...DETAIL, id: prId as number, title: `PR ${prId}` }));
      handlers.set("list_pr_threads", () => ({ threads: [THREAD], fetchedAt: new Date().toISOString() }));
      const late = held();
      handlers.set(command, late.handler);
      const callbacks = { onApproved: vi.fn(async () => {}), onCompleted: vi.fn(async () => {}), onAnnounce: vi.fn() };
      const { client, next, leave } = mount(7, callbacks);
      await start();
      await waitFor(() => expect(invoke).toHaveBeenCalledWith(command, expect.objectContaining({ prId: 7 })));
      callbacks.onAnnounce.mockClear();
      if (way === "leaves") leave();
      else {
        next(8);
        await screen.findByRole("heading", { name: "#8 PR 8" });
      }
      await act(async () => {
        late.release(answer);
        await new Promise((resolve) => setTimeout(resolve, 50));
      });
      expect(callbacks.onApproved).not.toHaveBeenCalled();
      expect(callbacks.onCompleted).not.toHaveBeenCalled();
      expect(callbacks.onAnnounce).not.toHaveBeenCalled();
      if (command === "get_pull_request_fresh") {
        expect(client.getQueryData<PrDetailDto>(["pull-request", "contoso", "r1", 7])?.status).toBe("completed");
      }
    },
  );
});

describe("a write whose outcome is not known", () => {
  const UNKNOWN = { code: "WRITE_OUTCOME_UNKNOWN", message: "unknown", retryable: false, hint: null };

  it.each([
    {
      name: "a vote",
      reload: "refreshStatus",
      reads: "get_pull_request",
      start: async () => fireEvent.click(await screen.findByRole("button", { name: msg("approve") })),
    },
    {
      name: "a reply",
      reload: "refreshComments",
      reads: "list_pr_threads",
      start: async () => {
        fireEvent.click(await screen.findByRole("button", { name: msg("reply") }));
        fireEvent.change(screen.getByLabelText(msg("reply")), { target: { value: "Because" } });
        fireEvent.click(screen.getByRole("button", { name: msg("sendReply") }));
      },
    },
  ])("after $name offers reading it again, not sending it again", async ({ reload, reads, start }) => {
    handlers.set("vote_pull_request", async () => {
      throw UNKNOWN;
    });
    handlers.set("reply_pr_thread", async () => {
      throw UNKNOWN;
    });
    handlers.set("list_pr_threads", () => ({
      threads: [{ id: 11, status: "active", replyAllowed: true, rootCommentId: 1, comments: [] }],
      fetchedAt: new Date().toISOString(),
    }));
    show();
    await start();
    const failure = (await screen.findByText(catalogs.en["errors.WRITE_OUTCOME_UNKNOWN"])).closest<HTMLElement>("[role='alert']")!;
    const before = callsOf(reads).length;
    fireEvent.click(within(failure).getByRole("button", { name: msg(reload) }));
    await waitFor(() => expect(callsOf(reads).length).toBe(before + 1));
    await waitFor(() => expect(screen.queryByText(catalogs.en["errors.WRITE_OUTCOME_UNKNOWN"])).toBeNull());
  });
});
