import { resolveText, translate } from "../../i18n/text";
import { Button } from "../../ui/button";
import { cn } from "../../ui/cn";
import type { Completion } from "./use-completion";

export function CompletionStatusLine({ completion }: { completion: Completion }) {
  const { status } = completion;
  if (status === null) return null;
  const failed = status.kind === "failure";
  return (
    <div role={failed ? "alert" : "status"} className={cn("flex items-center gap-3 text-sm", failed ? "text-destructive-text" : "text-muted-foreground")}>
      <span className="flex-1">{failed ? status.error.message : resolveText(status.text)}</span>
      {completion.offerVerification && (
        <Button variant="outline" size="sm" onClick={() => void completion.verify()}>
          {translate("common.message.refreshStatus")}
        </Button>
      )}
    </div>
  );
}
