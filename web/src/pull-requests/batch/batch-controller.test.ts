import { beforeEach, describe, expect, it, vi } from "vitest";
import { setLocale } from "../../i18n/locale-store";
import { resolveText } from "../../i18n/text";
import { BatchApprovalController, type BatchContext, type BatchItemDto, type BatchSessionDto } from "./batch-controller";

function item(prId: number, change: Partial<BatchItemDto> = {}): BatchItemDto {
  return {
    repoId: "r1",
    prId,
    title: `PR ${prId}`,
    repositoryName: "web",
    sourceBranch: "feature",
    targetBranch: "main",
    sourceCommitId: "a".repeat(40),
    currentVote: 0,
    status: "queued",
    message: "",
    reasonCode: null,
    retryAfterSeconds: null,
    retryable: false,
    stopQueue: false,
    networkFailure: false,
    cacheWarning: false,
    ...change,
  };
}

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((ok, fail) => {
    resolve = ok;
    reject = fail;
  });
  return { promise, resolve, reject };
}

// A back end whose answers the test scripts per command, in order.
function rig() {
  const context: BatchContext = { accountId: "a1", org: "acme", project: "Web", tab: "assigned_to_me", repositoryId: null, generation: 1 };
  const sessions: BatchSessionDto[] = [];
  const approvals: (() => Promise<BatchItemDto>)[] = [];
  const inspections: (() => Promise<BatchItemDto>)[] = [];
  const api = {
    prepare: vi.fn(async () => sessions.shift()!),
    approve: vi.fn(() => approvals.shift()!()),
    inspect: vi.fn(() => inspections.shift()!()),
    close: vi.fn(async () => null),
  };
  const refreshCaches = vi.fn(async () => true);
  const markStale = vi.fn();
  const controller = new BatchApprovalController({ api, context: () => context, refreshCaches, markStale, now: () => 1_000 });
  const session = (id: string, items: BatchItemDto[]) => sessions.push({ sessionId: id, expiresAt: "", reviewerName: "Kim", items });
  const select = (...ids: number[]) => {
    controller.startSelecting();
    for (const id of ids) controller.toggle({ repoId: "r1", prId: id });
  };
  const statuses = () => controller.getState().batch?.items.map((entry) => entry.status);
  return { controller, api, context, session, approvals, inspections, refreshCaches, markStale, select, statuses };
}

const answer = (value: BatchItemDto) => () => Promise.resolve(value);
const failure = (code: string, message: string) => () => Promise.reject({ code, message, retryable: false, hint: null });

describe("batch approval controller", () => {
  beforeEach(() => setLocale("en"));

  it("walks the phases and stops at the first uncertain outcome", async () => {
    const r = rig();
    r.select(1, 2, 3, 4);
    expect(r.controller.getState().phase).toBe("selecting");
    r.session("s1", [item(1), item(2), item(3), item(4)]);
    const preparing = r.controller.prepare();
    expect(r.controller.getState().phase).toBe("preparing");
    await preparing;
    expect(r.controller.getState().phase).toBe("confirming");
    expect(r.api.prepare).toHaveBeenCalledWith("a1", "acme", "Web", [1, 2, 3, 4].map((prId) => ({ repoId: "r1", prId })));

    const second = deferred<BatchItemDto>();
    r.approvals.push(answer(item(1, { status: "approved", currentVote: 10 })), () => second.promise, failure("NETWORK_OFFLINE", "offline"));
    const running = r.controller.confirm();
    await vi.waitFor(() => expect(r.statuses()).toEqual(["approved", "running", "queued", "queued"]));
    expect(r.controller.getState().phase).toBe("running");
    second.resolve(item(2, { status: "approved" }));
    await running;

    expect(r.controller.getState().phase).toBe("finished");
    expect(r.statuses()).toEqual(["approved", "approved", "needsVerification", "notSent"]);
    const uncertain = r.controller.getState().batch!.items[2];
    expect(uncertain.reasonCode).toBe("NETWORK_OFFLINE");
    expect(uncertain.retryable).toBe(false);
    expect(resolveText(uncertain.presentationMessage)).toBe("Verify request results: You are offline. Cached data is shown where available.");
    expect(resolveText(r.controller.getState().batch!.items[3].presentationMessage)).toBe("Not sent. Select again.");
    expect(r.api.approve).toHaveBeenCalledTimes(3);
    expect(r.refreshCaches).toHaveBeenCalledTimes(1);
  });

  it("stops after two network failures in a row", async () => {
    const r = rig();
    r.select(1, 2, 3);
    r.session("s1", [item(1), item(2), item(3)]);
    await r.controller.prepare();
    const network = { status: "failed" as const, networkFailure: true, retryable: true };
    r.approvals.push(answer(item(1, network)), answer(item(2, network)));
    await r.controller.confirm();
    expect(r.statuses()).toEqual(["failed", "failed", "notSent"]);
  });

  it("retries only after every uncertain result is verified, and only unchanged sources", async () => {
    const r = rig();
    r.select(1, 2, 3);
    r.session("s1", [item(1), item(2), item(3)]);
    await r.controller.prepare();
    r.approvals.push(
      answer(item(1, { status: "failed", retryable: true, message: "x" })),
      // One server error alone does not stop the run.
      answer(item(2, { status: "needsVerification", retryable: false, networkFailure: true })),
      answer(item(3, { status: "approved" })),
    );
    await r.controller.confirm();
    expect(r.statuses()).toEqual(["failed", "needsVerification", "approved"]);

    // The uncertain one is still uncertain: no new session.
    r.inspections.push(answer(item(1, { status: "failed", retryable: true })), answer(item(2, { status: "needsVerification" })));
    await r.controller.retry();
    expect(resolveText(r.controller.getState().error)).toBe("Verify all uncertain PR results before retrying failed items.");
    expect(r.api.prepare).toHaveBeenCalledTimes(1);

    // Verified now: only the retryable failure is prepared again, in a fresh session.
    r.inspections.push(answer(item(1, { status: "failed", retryable: true })), answer(item(2, { status: "alreadyApproved", currentVote: 10 })));
    r.session("s2", [item(1, { sourceCommitId: "b".repeat(40) })]);
    await r.controller.retry();
    expect(r.api.close).toHaveBeenCalledWith("s1");
    expect(r.api.prepare).toHaveBeenLastCalledWith("a1", "acme", "Web", [{ repoId: "r1", prId: 1 }]);
    const state = r.controller.getState();
    expect(state.phase).toBe("confirming");
    // Kept results first, then the new session's items; a changed source is excluded.
    expect(state.batch!.items.map((entry) => [entry.prId, entry.status])).toEqual([
      [2, "alreadyApproved"],
      [3, "approved"],
      [1, "skipped"],
    ]);
    expect(resolveText(state.batch!.items[2].presentationMessage)).toBe("The source changed. Review the details and select again.");

    // Cancelling that confirmation returns to the previous results.
    r.controller.cancel();
    expect(r.controller.getState().phase).toBe("finished");
    expect(r.statuses()).toEqual(["failed", "alreadyApproved", "approved"]);
  });

  it("freezes the results read-only when the context changes during a run", async () => {
    const r = rig();
    r.select(1, 2, 3);
    r.session("s1", [item(1), item(2), item(3)]);
    await r.controller.prepare();
    const second = deferred<BatchItemDto>();
    r.approvals.push(answer(item(1, { status: "approved" })), () => second.promise);
    const running = r.controller.confirm();
    await vi.waitFor(() => expect(r.statuses()).toEqual(["approved", "running", "queued"]));

    r.context.tab = "created_by_me";
    r.controller.contextChanged();
    const frozen = r.controller.getState();
    expect(frozen.phase).toBe("finished");
    expect(frozen.readOnly).toBe(true);
    expect(frozen.selected).toEqual([]);
    expect(r.statuses()).toEqual(["approved", "needsVerification", "notSent"]);
    expect(resolveText(frozen.batch!.items[1].presentationMessage)).toBe("Verify the request results before navigating away.");
    expect(r.api.close).toHaveBeenCalledWith("s1");

    // The late answer changes nothing, and the lists are only marked stale.
    second.resolve(item(2, { status: "approved" }));
    await running;
    expect(r.statuses()).toEqual(["approved", "needsVerification", "notSent"]);
    expect(r.markStale).toHaveBeenCalled();
    expect(r.api.approve).toHaveBeenCalledTimes(2);
    expect(r.refreshCaches).not.toHaveBeenCalled();

    // Verification still works on the frozen batch, but retrying is not offered to it.
    r.inspections.push(answer(item(2, { status: "alreadyApproved", currentVote: 10 })));
    await r.controller.inspect();
    expect(r.statuses()).toEqual(["approved", "alreadyApproved", "notSent"]);
    expect(r.refreshCaches).toHaveBeenCalledTimes(1);
  });

  it("refuses a twenty-first selection and a select-all beyond the limit", () => {
    const r = rig();
    r.select(...Array.from({ length: 20 }, (_, i) => i + 1));
    r.controller.toggle({ repoId: "r1", prId: 21 });
    expect(r.controller.getState().selected).toHaveLength(20);
    expect(resolveText(r.controller.getState().error)).toBe("You can select up to 20 items.");
    r.controller.clearSelection();
    r.select(...Array.from({ length: 15 }, (_, i) => i + 1));
    r.controller.selectAll(Array.from({ length: 25 }, (_, i) => ({ repoId: "r1", prId: i + 1 })));
    expect(r.controller.getState().selected).toHaveLength(15);
    r.controller.listChanged([{ repoId: "r1", prId: 1 }]);
    expect(r.controller.getState().selected).toEqual([{ repoId: "r1", prId: 1 }]);
    expect(resolveText(r.controller.getState().warning)).toBe("Deselected PRs that are no longer in the list.");
  });
});
