import { toCommandError } from "../../api/command-error";
import { lazyText, type LazyText, type TextValue } from "../../i18n/text";

export type BatchStatus = "queued" | "approved" | "alreadyApproved" | "failed" | "notSent" | "skipped" | "needsVerification";

export interface BatchItemDto {
  repoId: string;
  prId: number;
  title: string;
  repositoryName: string;
  sourceBranch: string;
  targetBranch: string;
  sourceCommitId: string | null;
  currentVote: number;
  status: BatchStatus;
  message: string;
  reasonCode: string | null;
  retryAfterSeconds: number | null;
  retryable: boolean;
  stopQueue: boolean;
  networkFailure: boolean;
  cacheWarning: boolean;
}

export interface BatchSessionDto {
  sessionId: string;
  expiresAt: string;
  reviewerName: string;
  items: BatchItemDto[];
}

// `running` exists only here: the item whose approval is in flight.
export type BatchItem = Omit<BatchItemDto, "status"> & { status: BatchStatus | "running"; presentationMessage?: LazyText };

export interface BatchBatch {
  sessionId: string;
  expiresAt: string;
  reviewerName: string;
  items: BatchItem[];
}

export type BatchPhase = "idle" | "selecting" | "preparing" | "confirming" | "running" | "stopping" | "finished";

export interface BatchPair {
  repoId: string;
  prId: number;
}

export interface BatchState {
  phase: BatchPhase;
  selected: BatchPair[];
  batch: BatchBatch | null;
  error: TextValue;
  warning: TextValue;
  readOnly: boolean;
  checking: boolean;
}

export interface BatchContext {
  accountId: string | null;
  org: string | null;
  project: string | null;
  tab: string;
  repositoryId: string | null;
  generation: number;
}

export interface BatchApi {
  prepare(accountId: string, org: string, project: string, targets: BatchPair[]): Promise<BatchSessionDto>;
  approve(sessionId: string, repoId: string, prId: number): Promise<BatchItemDto>;
  inspect(sessionId: string, repoId: string, prId: number): Promise<BatchItemDto>;
  close(sessionId: string): Promise<unknown>;
}

export interface BatchDeps {
  api: BatchApi;
  // The context as the stores hold it now.
  context: () => BatchContext;
  // Reads the lists and details again after a run; false when any part failed.
  refreshCaches: (items: readonly BatchItem[], context: BatchContext) => Promise<boolean>;
  // Marks the lists stale without reading them: a run whose screen went away.
  markStale: () => void;
  now?: () => number;
}

export const MAX_BATCH = 20;

export const pairId = (pair: BatchPair) => JSON.stringify([pair.repoId, pair.prId]);
const unsent = (item: BatchItem): BatchItem => ({ ...item, status: "notSent", presentationMessage: lazyText("common.message.notSentSelectAgain") });

const contextKeyOf = (c: BatchContext) => JSON.stringify([c.accountId, c.org, c.project, c.tab, c.repositoryId, c.generation]);

export const INITIAL_BATCH_STATE: BatchState = {
  phase: "idle",
  selected: [],
  batch: null,
  error: null,
  warning: null,
  readOnly: false,
  checking: false,
};

interface Capture {
  epoch: number;
  key: string;
}

// Holds the selection and the batch, and talks to the back end's batch session: one
// command at a time, strictly in order; answers that arrive after the context moved on are dropped.
export class BatchApprovalController {
  private state: BatchState = INITIAL_BATCH_STATE;
  private listeners = new Set<() => void>();
  private epoch = 0;
  private stopRequested = false;
  private busy = false;
  private sessionId: string | null = null;
  private sessionPairs = new Set<string>();
  private snapshot: BatchBatch | null = null;
  private earliest = new Map<string, number>();
  private mounted = true;
  private readonly now: () => number;

  constructor(private readonly deps: BatchDeps) {
    this.now = deps.now ?? Date.now;
  }

  getState = () => this.state;
  subscribe = (listener: () => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };

  private set(change: Partial<BatchState>) {
    this.state = { ...this.state, ...change };
    for (const listener of this.listeners) listener();
  }

  private capture(): Capture {
    return { epoch: this.epoch, key: contextKeyOf(this.deps.context()) };
  }

  private current(capture: Capture) {
    return this.mounted && capture.epoch === this.epoch && capture.key === contextKeyOf(this.deps.context());
  }

  private setItems(items: BatchItem[]) {
    if (this.state.batch) this.set({ batch: { ...this.state.batch, items } });
  }

  private showItem(result: BatchItem) {
    const items = this.state.batch?.items ?? [];
    this.setItems(items.map((item) => (pairId(item) === pairId(result) ? result : item)));
    if (result.retryAfterSeconds !== null && result.retryAfterSeconds !== undefined) {
      this.earliest.set(pairId(result), this.now() + result.retryAfterSeconds * 1000);
    }
  }

  private closeRemembered() {
    if (this.sessionId !== null) void this.deps.api.close(this.sessionId).catch(() => undefined);
  }

  // Selection

  startSelecting() {
    if (this.state.phase === "idle") this.set({ phase: "selecting", error: null, warning: null });
  }

  toggle(pair: BatchPair) {
    if (this.state.phase !== "selecting") return;
    const id = pairId(pair);
    const selected = this.state.selected;
    if (selected.some((p) => pairId(p) === id)) return this.set({ selected: selected.filter((p) => pairId(p) !== id), error: null });
    if (selected.length >= MAX_BATCH) return this.set({ error: lazyText("common.message.youCanSelectUpTo20Items") });
    this.set({ selected: [...selected, pair], error: null });
  }

  selectAll(active: readonly BatchPair[]) {
    if (this.state.phase !== "selecting") return;
    const ids = new Set(this.state.selected.map(pairId));
    const added = active.filter((pair) => !ids.has(pairId(pair)));
    if (this.state.selected.length + added.length > MAX_BATCH) return this.set({ error: lazyText("common.message.theLimitIs20SelectItemsIndividually") });
    this.set({ selected: [...this.state.selected, ...added.map(({ repoId, prId }) => ({ repoId, prId }))], error: null });
  }

  clearSelection() {
    if (this.state.phase === "selecting") this.set({ selected: [], error: null });
  }

  listChanged(active: readonly BatchPair[]) {
    if (this.state.phase !== "selecting") return;
    const ids = new Set(active.map(pairId));
    const kept = this.state.selected.filter((pair) => ids.has(pairId(pair)));
    if (kept.length !== this.state.selected.length) {
      this.set({ selected: kept, warning: lazyText("common.message.deselectedPrsThatAreNoLongerInTheList") });
    }
  }

  // Preparation and the run

  prepare() {
    return this.prepareTargets(this.state.selected, null);
  }

  private async prepareTargets(targets: BatchPair[], previous: BatchBatch | null) {
    const context = this.deps.context();
    if (context.repositoryId !== null && targets.some((target) => target.repoId !== context.repositoryId)) return;
    if (this.busy || targets.length === 0 || !context.accountId || !context.org || !context.project) return;
    this.busy = true;
    this.stopRequested = false;
    const capture = this.capture();
    this.set({ phase: "preparing", error: null, readOnly: false, checking: false });
    try {
      if (this.sessionId !== null) {
        const closing = this.sessionId;
        this.sessionId = null;
        await this.deps.api.close(closing);
      }
      const session = await this.deps.api.prepare(context.accountId, context.org, context.project, targets);
      if (!this.current(capture)) {
        void this.deps.api.close(session.sessionId).catch(() => undefined);
        return;
      }
      this.sessionId = session.sessionId;
      this.sessionPairs = new Set(session.items.map(pairId));
      let items: BatchItem[] = session.items;
      if (previous) {
        const before = new Map(previous.items.map((item) => [pairId(item), item]));
        const fresh = session.items.map((item): BatchItem => {
          const old = before.get(pairId(item));
          const unchanged =
            old !== undefined && !!old.sourceCommitId && old.sourceCommitId === item.sourceCommitId && old.sourceBranch === item.sourceBranch && old.targetBranch === item.targetBranch;
          if (item.status !== "queued" || unchanged) return item;
          return { ...item, status: "skipped", presentationMessage: lazyText("common.message.theSourceChangedReviewTheDetailsAndSelectAgain") };
        });
        const retried = new Set(targets.map(pairId));
        items = [...previous.items.filter((item) => !retried.has(pairId(item))), ...fresh];
        this.snapshot = previous;
      }
      this.set({ batch: { ...session, items }, phase: "confirming" });
    } catch (failure) {
      if (!this.current(capture)) return;
      this.set({ phase: this.state.batch ? "finished" : "selecting", error: toCommandError(failure) });
    } finally {
      if (this.current(capture)) this.busy = false;
    }
  }

  async confirm() {
    const batch = this.state.batch;
    const sessionId = this.sessionId;
    if (this.busy || this.state.phase !== "confirming" || !batch || sessionId === null) return;
    this.busy = true;
    this.stopRequested = false;
    this.snapshot = null;
    const capture = this.capture();
    this.set({ phase: "running" });
    let networkFailures = 0;
    for (const queued of batch.items.filter((item) => item.status === "queued")) {
      if (!this.current(capture) || this.stopRequested) break;
      this.showItem({ ...queued, status: "running" });
      let result: BatchItem;
      try {
        result = await this.deps.api.approve(sessionId, queued.repoId, queued.prId);
      } catch (failure) {
        const error = toCommandError(failure);
        result = {
          ...queued,
          status: "needsVerification",
          message: "",
          presentationMessage: lazyText("common.message.verifyRequestResultsValue", { p0: error }),
          reasonCode: error.code,
          stopQueue: true,
          retryable: false,
        };
      }
      if (!this.current(capture)) return this.deps.markStale();
      this.showItem(result);
      networkFailures = result.networkFailure ? networkFailures + 1 : 0;
      if (result.stopQueue || networkFailures >= 2) this.stopRequested = true;
    }
    if (!this.current(capture)) return;
    const items = (this.state.batch?.items ?? []).map((item) => (item.status === "queued" ? unsent(item) : item));
    this.set({ phase: "finished", batch: { ...this.state.batch!, items } });
    this.busy = false;
    await this.refresh(capture, items);
  }

  stop() {
    this.stopRequested = true;
    this.closeRemembered();
    if (this.state.phase === "running") this.set({ phase: "stopping" });
  }

  private async refresh(capture: Capture, items: readonly BatchItem[]) {
    const context = this.deps.context();
    if (!this.current(capture) || !context.org || !context.project) return;
    let ok = false;
    try {
      ok = await this.deps.refreshCaches(items, context);
    } catch {
      ok = false;
    }
    if (!ok && this.current(capture)) {
      this.set({ warning: lazyText("common.message.approvalResultsArePreservedSomeListsDetailsOrBadgesFailedToRefreshPleaseRefresh") });
    }
  }

  // Verification and retry

  inspect() {
    return this.verify(false);
  }

  retry() {
    return this.verify(true);
  }

  private async verify(retry: boolean) {
    const batch = this.state.batch;
    if (this.busy || !batch) return;
    this.busy = true;
    const capture = this.capture();
    this.set({ checking: true, error: null });
    let stoppedOnQueue = false;
    let failed = false;
    try {
      for (const item of batch.items) {
        const open = item.status === "needsVerification" || (item.status === "failed" && item.retryable);
        if (!open || !this.sessionPairs.has(pairId(item))) continue;
        if ((this.earliest.get(pairId(item)) ?? 0) > this.now()) {
          this.set({ error: lazyText("common.message.retryAfterTheServerSRateLimitWaitPeriod") });
          continue;
        }
        const result = await this.deps.api.inspect(batch.sessionId, item.repoId, item.prId);
        if (!this.current(capture)) return;
        this.showItem(result);
        if (result.stopQueue) {
          stoppedOnQueue = true;
          break;
        }
      }
    } catch (failure) {
      failed = true;
      if (this.current(capture)) this.set({ error: toCommandError(failure) });
    } finally {
      if (this.current(capture)) {
        this.busy = false;
        this.set({ checking: false });
      }
    }
    if (!this.current(capture)) return;
    const items = this.state.batch?.items ?? [];
    if (!retry || this.state.readOnly) return this.refresh(capture, items);
    if (failed) return;
    if (stoppedOnQueue) return this.set({ error: lazyText("common.message.remoteVerificationStoppedRetryAfterTheIndicatedWaitPeriod") });
    if (items.some((item) => item.status === "needsVerification")) {
      return this.set({ error: lazyText("common.message.verifyAllUncertainPrResultsBeforeRetryingFailedItems") });
    }
    const due = items.filter((item) => item.status === "failed" && item.retryable && (this.earliest.get(pairId(item)) ?? 0) <= this.now());
    if (due.length === 0) return;
    await this.prepareTargets(
      due.map(({ repoId, prId }) => ({ repoId, prId })),
      this.state.batch,
    );
  }

  // Leaving

  cancel() {
    this.epoch += 1;
    this.busy = false;
    const cancelled = this.sessionId;
    this.closeRemembered();
    this.sessionId = null;
    if (this.snapshot) {
      const previous = this.snapshot;
      this.snapshot = null;
      this.set({ phase: "finished", batch: { ...previous, sessionId: cancelled ?? previous.sessionId } });
    } else {
      this.set({ phase: "selecting", batch: null });
    }
  }

  reset() {
    if (this.busy) return;
    this.epoch += 1;
    this.stopRequested = true;
    this.snapshot = null;
    this.closeRemembered();
    this.sessionId = null;
    this.sessionPairs = new Set();
    this.earliest.clear();
    this.set(INITIAL_BATCH_STATE);
  }

  // The tab, the repository filter or the navigation generation changed.
  contextChanged() {
    this.epoch += 1;
    this.stopRequested = true;
    this.busy = false;
    this.snapshot = null;
    this.closeRemembered();
    const { phase, batch } = this.state;
    if (batch && (phase === "running" || phase === "stopping" || phase === "finished")) {
      const items = batch.items.map((item): BatchItem => {
        if (item.status === "queued") return unsent(item);
        if (item.status === "running") {
          return { ...item, status: "needsVerification", presentationMessage: lazyText("common.message.verifyTheRequestResultsBeforeNavigatingAway") };
        }
        return item;
      });
      this.set({ phase: "finished", selected: [], readOnly: true, checking: false, batch: { ...batch, items } });
      return;
    }
    this.sessionId = null;
    this.set(INITIAL_BATCH_STATE);
  }

  unmount() {
    this.epoch += 1;
    this.stopRequested = true;
    this.snapshot = null;
    this.mounted = false;
    this.closeRemembered();
  }
}
