import { AlertTriangle, CheckCircle2, Loader2 } from "lucide-react";
import { translate } from "../../i18n/text";
import { Button } from "../../ui/button";
import { WriteFailure } from "../../ui/write-failure";
import type { ShownReadiness } from "./readiness";
import { CompletionStatusLine } from "./CompletionStatusLine";
import { voteLabelOfCode } from "./review-labels";
import type { VoteWord } from "../../api/review-types";
import type { Completion } from "./use-completion";
import { VoteButtons } from "./VoteButtons";

export interface ReviewActionBarProps {
  myVote: number;
  active: boolean;
  vote: { vote: (word: VoteWord) => void; pending: boolean; pendingVote: VoteWord | null; error: unknown; reload: () => void };
  readiness: { state: ShownReadiness; text: string };
  onCheckAgain: () => void;
  completion: Completion;
}

export function ReviewActionBar({ myVote, active, vote, readiness, onCheckAgain, completion }: ReviewActionBarProps) {
  const alerting = readiness.state === "blocked" || readiness.state === "unknown";
  const busy = readiness.state === "checking" || readiness.state === "waiting";
  const canComplete = readiness.state === "ready" && !vote.pending && active && !completion.running;
  return (
    // One wrapping strip: on a small window a column of blocks would cover most of the
    // scrolling area it sticks to. There the buttons come first and the current vote joins
    // the readiness line, so that the strip takes two rows.
    <section
      aria-label={translate("common.message.prReviewActions")}
      className="sticky bottom-0 z-10 flex flex-wrap items-center gap-x-3 gap-y-1.5 rounded-lg border border-card-border bg-surface px-3 py-1.5 shadow-md"
    >
      <div className="contents">
        <p className="whitespace-nowrap text-xs max-lg:order-1">
          {translate("common.message.currentVote")} <span className="font-semibold">{translate(voteLabelOfCode(myVote))}</span>
        </p>
        <VoteButtons currentVote={myVote} onVote={vote.vote} pending={vote.pending || completion.running || !active} pendingVote={vote.pendingVote} />
      </div>
      <div className="flex min-w-0 grow basis-64 items-center justify-end gap-2 max-lg:order-2">
        <p role={alerting ? "alert" : "status"} data-readiness={readiness.state} title={readiness.text} className="flex min-w-0 items-center gap-1.5 text-xs">
          {busy ? (
            <Loader2 aria-hidden="true" className="size-4 shrink-0 animate-spin" />
          ) : readiness.state === "ready" ? (
            <CheckCircle2 aria-hidden="true" className="size-4 shrink-0 text-success-text" />
          ) : (
            <AlertTriangle aria-hidden="true" className="size-4 shrink-0 text-warning-text" />
          )}
          <span className="min-w-0 break-words">{readiness.text}</span>
        </p>
        {readiness.state === "unknown" && (
          <Button variant="outline" size="sm" className="h-7 px-2.5" onClick={onCheckAgain}>
            {translate("common.message.checkAgain")}
          </Button>
        )}
        <Button variant="destructive" size="sm" className="h-7 px-2.5" disabled={!canComplete} onClick={completion.openDialog}>
          {translate(completion.running ? "common.message.completing" : "common.message.completePr")}
        </Button>
      </div>
      <CompletionStatusLine completion={completion} failures />
      {vote.error !== null && vote.error !== undefined && (
        <WriteFailure
          error={vote.error}
          reloadLabel={translate("common.message.refreshStatus")}
          onReload={vote.reload}
          className="order-3 basis-full"
        />
      )}
    </section>
  );
}
