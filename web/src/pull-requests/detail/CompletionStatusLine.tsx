import { useEffect, useRef } from "react";
import { resolveText, translate } from "../../i18n/text";
import { Button } from "../../ui/button";
import { cn } from "../../ui/cn";
import type { Completion } from "./use-completion";

// The completion's progress reads under the reviewers; its failure reads in the action bar,
// where the user pressed Complete, and takes the focus there so that it is neither missed nor
// left off-screen.
export function CompletionStatusLine({ completion, failures }: { completion: Completion; failures: boolean }) {
  const { status } = completion;
  const line = useRef<HTMLDivElement>(null);
  const shown = status !== null && (status.kind === "failure") === failures;
  useEffect(() => {
    if (shown && failures) line.current?.focus();
  }, [shown, failures, status]);
  if (!shown) return null;
  const failed = status.kind === "failure";
  return (
    <div
      ref={line}
      tabIndex={failed ? -1 : undefined}
      role={failed ? "alert" : "status"}
      data-completion-status={failed ? "failure" : "progress"}
      className={cn("flex items-center gap-3 text-sm outline-none", failed ? "order-3 basis-full text-xs text-destructive-text" : "text-muted-foreground")}
    >
      <span className="flex-1">{failed ? status.error.message : resolveText(status.text)}</span>
      {completion.offerVerification && (
        <Button variant="outline" size="sm" onClick={() => void completion.verify()}>
          {translate("common.message.refreshStatus")}
        </Button>
      )}
    </div>
  );
}
