import { useQueryClient } from "@tanstack/react-query";
import { useRef, useState } from "react";
import { ApiClient } from "../../api/client";
import { toCommandError, type CommandError } from "../../api/command-error";
import { QueryKeys } from "../../data/query-keys";
import { lazyText, type LazyText } from "../../i18n/text";
import { classifyCompletion, PR_COMPLETE_UNKNOWN, runCompletion } from "./completion";
import type { PrPlace } from "../../data/pr-detail-queries";
import { invalidateAfterReviewWrite } from "./invalidate-after-write";
import type { OnScreen } from "../../ui/on-screen";
import type { CompletePullRequestDto, CompletionResultDto, MergeStrategy, PrDetailDto } from "../../api/review-types";

export type StatusLine = { kind: "text"; text: LazyText } | { kind: "failure"; error: CommandError } | null;

export interface CompletionChoices {
  mergeStrategy: MergeStrategy;
  deleteSourceBranch: boolean;
  transitionWorkItems: boolean;
}

const DEFAULT_CHOICES: CompletionChoices = { mergeStrategy: "no_fast_forward", deleteSourceBranch: false, transitionWorkItems: false };
const sleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

function mergedText(mergeCommitId: string | null): LazyText {
  return mergeCommitId
    ? lazyText("common.message.prCompletedMergeCommitValue", { p0: mergeCommitId.slice(0, 8) })
    : lazyText("common.message.prCompleted");
}

export function useCompletion(place: PrPlace, onScreen: OnScreen, detail: PrDetailDto | undefined, onCompleted: () => Promise<void>) {
  const client = useQueryClient();
  const [open, setOpen] = useState(false);
  const [rememberedSource, setRememberedSource] = useState<string | null>(null);
  const [choices, setChoices] = useState<CompletionChoices>(DEFAULT_CHOICES);
  const [status, setStatus] = useState<StatusLine>(null);
  const [failure, setFailure] = useState<CommandError | null>(null);
  const [running, setRunning] = useState(false);
  const inFlight = useRef(false);
  const detailKey = QueryKeys.prDetail(place.org, place.repoId, place.prId);

  const openDialog = () => {
    setChoices(DEFAULT_CHOICES);
    setRememberedSource(detail?.sourceCommitId ?? null);
    setStatus(null);
    setFailure(null);
    setOpen(true);
  };
  const closeDialog = () => {
    if (inFlight.current) return;
    setOpen(false);
    setRememberedSource(null);
  };

  const fail = (error: CommandError) => {
    setOpen(false);
    setRememberedSource(null);
    setFailure(error);
    setStatus({ kind: "failure", error });
  };

  const complete = async () => {
    if (inFlight.current || !detail?.sourceCommitId) return;
    inFlight.current = true;
    setRunning(true);
    setStatus({ kind: "text", text: lazyText("common.message.requestingPrCompletion") });
    const stillCurrent = onScreen.capture();
    const options: CompletePullRequestDto = { expectedSourceCommitId: detail.sourceCommitId, ...choices };
    try {
      const run = await runCompletion(options, {
        complete: (sent) => ApiClient.completePullRequest(place.org, place.repoId, place.prId, sent) as Promise<CompletionResultDto>,
        readFresh: () => ApiClient.getPullRequestFresh(place.org, place.repoId, place.prId) as Promise<PrDetailDto>,
        sleep,
        stillCurrent,
        onQueued: () => setStatus({ kind: "text", text: lazyText("common.message.azureDevopsIsCompletingThePr") }),
      });
      if (!stillCurrent() || run.kind === "dropped") return;
      if (run.kind === "failed") return fail(run.error);
      setStatus({ kind: "text", text: mergedText(run.mergeCommitId) });
      setOpen(false);
      await invalidateAfterReviewWrite(client, detailKey);
      await onCompleted();
    } catch (reason) {
      if (stillCurrent()) fail(toCommandError(reason));
    } finally {
      inFlight.current = false;
      setRunning(false);
    }
  };

  const verify = async () => {
    const stillCurrent = onScreen.capture();
    try {
      const fresh = (await ApiClient.getPullRequestFresh(place.org, place.repoId, place.prId)) as PrDetailDto;
      client.setQueryData(detailKey, fresh);
      if (!stillCurrent()) return;
      setFailure(null);
      const outcome = classifyCompletion(fresh);
      if (outcome.kind === "failed") return setStatus({ kind: "failure", error: outcome.error });
      if (outcome.kind === "pending") {
        return setStatus({ kind: "text", text: lazyText("common.message.thePrIsStillActiveReviewTheChangesBeforeRetrying") });
      }
      setStatus({ kind: "text", text: lazyText("common.message.verifiedThatThePrIsCompleted") });
      await Promise.all(
        [QueryKeys.repositoryPrRoot, QueryKeys.prListRoot, QueryKeys.badgeCount, QueryKeys.prSidebarSummaryRoot].map((queryKey) =>
          client.invalidateQueries({ queryKey }),
        ),
      );
      if (stillCurrent()) await onCompleted();
    } catch (reason) {
      if (stillCurrent()) setStatus({ kind: "failure", error: toCommandError(reason) });
    }
  };

  const sourceChanged = open && (detail?.sourceCommitId ?? null) !== rememberedSource;
  return {
    open,
    openDialog,
    closeDialog,
    choices,
    setChoices,
    status,
    running,
    complete,
    verify,
    sourceChanged,
    unknown: failure?.code === PR_COMPLETE_UNKNOWN,
    offerVerification: status?.kind === "failure" && status.error.code === PR_COMPLETE_UNKNOWN,
  };
}

export type Completion = ReturnType<typeof useCompletion>;
