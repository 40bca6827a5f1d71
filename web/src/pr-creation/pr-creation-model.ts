import { toCommandError, type CommandError } from "../api/command-error";
import type { RepositoryScopeDto } from "../api/types";
import { translate } from "../i18n/text";
import { validatePrText } from "./pr-text";
import type {
  PrCreationAttemptDto,
  PrCreationBranchDto,
  PrCreationLookupDto,
  PrCreationPrRefDto,
  PrCreationReadinessDto,
} from "../api/pr-creation-types";

export interface PrCreationState {
  repoId: string;
  source: PrCreationBranchDto | null;
  target: PrCreationBranchDto | null;
  title: string;
  description: string;
  check: PrCreationReadinessDto | null;
  attempt: PrCreationAttemptDto | null;
  error: CommandError | null;
  busy: boolean;
  changedRepo: boolean;
  recoveryRequired: boolean;
  pending: PrCreationLookupDto | null;
}

export interface PrCreationApi {
  prepare(target: { scope: RepositoryScopeDto; repoId: string; sourceRef: string; targetRef: string }): Promise<PrCreationReadinessDto>;
  create(scope: RepositoryScopeDto, input: { readinessId: string; title: string; description: string }): Promise<PrCreationAttemptDto>;
  inspect(scope: RepositoryScopeDto, lookup: PrCreationLookupDto): Promise<PrCreationAttemptDto>;
  retry(scope: RepositoryScopeDto, attemptId: string): Promise<PrCreationReadinessDto>;
}

export interface PrCreationDeps {
  scope: RepositoryScopeDto;
  initialRepoId: string | null;
  api: PrCreationApi;
  // The request is still the stored one and its scope the current one.
  isCurrent(): boolean;
  now(): number;
  // A created pull request: refresh what lists it and open it.
  onCreated(pr: PrCreationPrRefDto, refreshRequired: boolean): Promise<void>;
}

export function isUnresolved(s: PrCreationState): boolean {
  return s.attempt?.state === "unknown" || s.attempt?.state === "submitting" || s.pending !== null;
}

export function isLocked(s: PrCreationState): boolean {
  return s.busy || isUnresolved(s);
}

export function canSubmit(s: PrCreationState): boolean {
  return !isLocked(s) && s.check?.state === "ready" && validatePrText(s.title, s.description) === null;
}

// Only a page opened on a repository has one to differ from: the note would otherwise tell a user
// who chose their first repository that it is "a different one".
export function showsChangedRepoNote(s: PrCreationState, initialRepoId: string | null): boolean {
  return s.changedRepo && (initialRepoId ?? "") !== "";
}

export function existingPrs(s: PrCreationState): PrCreationPrRefDto[] | null {
  if (s.attempt?.state === "existing") return s.attempt.prs;
  if (s.check?.state === "existing") return s.check.prs;
  return null;
}

export interface PrCreationModel {
  get(): PrCreationState;
  subscribe(listener: () => void): () => void;
  chooseRepo(id: string): void;
  chooseSource(branch: PrCreationBranchDto): void;
  chooseTarget(branch: PrCreationBranchDto): void;
  setTitle(title: string): void;
  setDescription(description: string): void;
  prepare(): Promise<void>;
  submit(): Promise<void>;
  inspect(): Promise<void>;
  retry(): Promise<void>;
}

// One form's state machine. An operation runs only while no other does; its result is
// applied only while the request is current and no branch or repository changed meanwhile.
export function createPrCreationModel(deps: PrCreationDeps): PrCreationModel {
  let state: PrCreationState = {
    repoId: deps.initialRepoId ?? "",
    source: null,
    target: null,
    title: "",
    description: "",
    check: null,
    attempt: null,
    error: null,
    busy: false,
    changedRepo: false,
    recoveryRequired: false,
    pending: null,
  };
  let generation = 0;
  let inFlight = false;
  const listeners = new Set<() => void>();
  const update = (change: Partial<PrCreationState>) => {
    state = { ...state, ...change };
    for (const listener of listeners) listener();
  };
  const reset = (): Partial<PrCreationState> => {
    generation += 1;
    return { check: null, error: null, attempt: null, pending: null, recoveryRequired: false };
  };

  // Runs `body` as the form's one operation; `apply` receives a guard for late results.
  const run = async (body: (stillValid: () => boolean) => Promise<void>) => {
    if (!deps.isCurrent() || inFlight) return;
    inFlight = true;
    const started = generation;
    update({ busy: true });
    try {
      await body(() => deps.isCurrent() && generation === started);
    } finally {
      inFlight = false;
      if (deps.isCurrent()) update({ busy: false });
    }
  };

  const applyAttempt = async (answer: PrCreationAttemptDto, stillValid: () => boolean) => {
    if (!stillValid()) return;
    const pending: PrCreationLookupDto | null =
      answer.state === "unknown" || answer.state === "submitting" ? { kind: "attempt", id: answer.attemptId } : null;
    const change: Partial<PrCreationState> = { attempt: answer, pending };
    if (answer.state === "existing" || answer.state === "created") change.check = null;
    if (answer.state === "rejected" || answer.state === "not_sent") {
      change.error = toCommandError(answer.error);
      change.check = null;
    }
    update(change);
    if (answer.state === "created") await deps.onCreated(answer.pr, answer.refreshRequired);
  };

  const failInspection = (error: unknown, stillValid: () => boolean) => {
    if (!stillValid()) return;
    const normalised = toCommandError(error);
    update({ error: normalised, recoveryRequired: state.recoveryRequired || normalised.code === "PR_CREATION_SESSION_EXPIRED" });
  };

  return {
    get: () => state,
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
    chooseRepo(id) {
      if (isLocked(state)) return;
      const trimmed = id.trim();
      if (trimmed === state.repoId) return;
      update({ ...reset(), repoId: trimmed, source: null, target: null, changedRepo: trimmed !== (deps.initialRepoId ?? "") });
    },
    chooseSource(branch) {
      if (isLocked(state)) return;
      update({ ...reset(), source: branch, target: state.target?.refName === branch.refName ? null : state.target });
    },
    chooseTarget(branch) {
      if (isLocked(state)) return;
      update({ ...reset(), target: branch.refName === state.source?.refName ? null : branch });
    },
    setTitle: (title) => update({ title }),
    setDescription: (description) => update({ description }),

    prepare: () =>
      isUnresolved(state) || !state.repoId || !state.source || !state.target
        ? Promise.resolve()
        : run(async (stillValid) => {
            update({ check: null, error: null });
            try {
              const check = await deps.api.prepare({
                scope: deps.scope,
                repoId: state.repoId,
                sourceRef: state.source!.refName,
                targetRef: state.target!.refName,
              });
              if (stillValid()) update({ check, attempt: null });
            } catch (error) {
              if (stillValid()) update({ error: toCommandError(error) });
            }
          }),

    submit() {
      const check = state.check;
      if (!canSubmit(state) || check?.state !== "ready" || inFlight || !deps.isCurrent()) return Promise.resolve();
      if (Date.parse(check.expiresAt) <= deps.now()) {
        update({
          check: null,
          error: {
            code: "PR_CREATION_PREPARATION_EXPIRED",
            message: translate("errors.PR_CREATION_PREPARATION_EXPIRED"),
            retryable: false,
            hint: null,
          },
        });
        return Promise.resolve();
      }
      return run(async (stillValid) => {
        update({ error: null, pending: { kind: "readiness", id: check.readinessId } });
        let answer: PrCreationAttemptDto;
        try {
          answer = await deps.api.create(deps.scope, { readinessId: check.readinessId, title: state.title, description: state.description });
        } catch (error) {
          if (!stillValid()) return;
          // The back end may have made the attempt: find it rather than send another.
          update({ error: toCommandError(error) });
          try {
            await applyAttempt(await deps.api.inspect(deps.scope, state.pending!), stillValid);
          } catch (inspection) {
            failInspection(inspection, stillValid);
          }
          return;
        }
        if (answer.state === "unknown") {
          if (!stillValid()) return;
          update({ attempt: answer, pending: { kind: "attempt", id: answer.attemptId } });
          try {
            answer = await deps.api.inspect(deps.scope, { kind: "attempt", id: answer.attemptId });
          } catch {
            // The unknown answer stands; the form stays locked until an inspection settles it.
          }
        }
        await applyAttempt(answer, stillValid);
      });
    },

    inspect: () =>
      state.pending === null
        ? Promise.resolve()
        : run(async (stillValid) => {
            update({ error: null });
            try {
              await applyAttempt(await deps.api.inspect(deps.scope, state.pending!), stillValid);
            } catch (error) {
              failInspection(error, stillValid);
            }
          }),

    retry() {
      const attempt = state.attempt;
      const allowed = state.recoveryRequired || (attempt?.state === "unknown" && attempt.noMatchObserved);
      if (!allowed) return Promise.resolve();
      return run(async (stillValid) => {
        update({ error: null });
        try {
          const check =
            state.recoveryRequired && state.source && state.target
              ? await deps.api.prepare({ scope: deps.scope, repoId: state.repoId, sourceRef: state.source.refName, targetRef: state.target.refName })
              : await deps.api.retry(deps.scope, attempt!.attemptId);
          if (stillValid()) update({ pending: null, recoveryRequired: false, attempt: null, check });
        } catch (error) {
          if (stillValid()) update({ error: toCommandError(error) });
        }
      });
    },
  };
}
