import { AlertTriangle, CheckCircle2, Loader2 } from "lucide-react";
import { toCommandError } from "../../api/command-error";
import { translate } from "../../i18n/text";
import { Button } from "../../ui/button";
import type { ShownReadiness } from "./readiness";
import { voteLabelOfCode } from "./review-labels";
import type { VoteWord } from "./review-types";
import type { Completion } from "./use-completion";
import { VoteButtons } from "./VoteButtons";

export interface ReviewActionBarProps {
  myVote: number;
  active: boolean;
  vote: { vote: (word: VoteWord) => void; pending: boolean; pendingVote: VoteWord | null; error: unknown };
  readiness: { state: ShownReadiness; text: string };
  onCheckAgain: () => void;
  completion: Completion;
}

export function ReviewActionBar({ myVote, active, vote, readiness, onCheckAgain, completion }: ReviewActionBarProps) {
  const alerting = readiness.state === "blocked" || readiness.state === "unknown";
  const busy = readiness.state === "checking" || readiness.state === "waiting";
  const canComplete = readiness.state === "ready" && !vote.pending && active && !completion.running;
  return (
    <section
      aria-label={translate("common.message.prReviewActions")}
      className="sticky bottom-0 z-10 flex flex-col gap-3 rounded-xl border border-card-border bg-card p-3 shadow-md lg:flex-row lg:items-center"
    >
      <div className="flex flex-1 flex-col gap-2">
        <p className="text-sm">
          {translate("common.message.currentVote")} <span className="font-semibold">{translate(voteLabelOfCode(myVote))}</span>
        </p>
        <VoteButtons currentVote={myVote} onVote={vote.vote} pending={vote.pending || completion.running || !active} pendingVote={vote.pendingVote} />
        {vote.error !== null && vote.error !== undefined && (
          <p role="alert" className="text-xs text-destructive-text">
            {toCommandError(vote.error).message}
          </p>
        )}
      </div>
      <div className="flex flex-1 flex-col gap-2 lg:items-end">
        <p role={alerting ? "alert" : "status"} data-readiness={readiness.state} className="flex items-center gap-1.5 text-sm">
          {busy ? (
            <Loader2 aria-hidden="true" className="size-4 animate-spin" />
          ) : readiness.state === "ready" ? (
            <CheckCircle2 aria-hidden="true" className="size-4 text-success-text" />
          ) : (
            <AlertTriangle aria-hidden="true" className="size-4 text-warning-text" />
          )}
          {readiness.text}
        </p>
        <div className="flex gap-2">
          {readiness.state === "unknown" && (
            <Button variant="outline" size="sm" onClick={onCheckAgain}>
              {translate("common.message.checkAgain")}
            </Button>
          )}
          <Button variant="destructive" size="sm" disabled={!canComplete} onClick={completion.openDialog}>
            {translate(completion.running ? "common.message.completing" : "common.message.completePr")}
          </Button>
        </div>
      </div>
    </section>
  );
}
