import { errorText, isOutcomeUnknown } from "../api/command-error";
import { Button } from "./button";
import { cn } from "./cn";

export interface WriteFailureProps {
  error: unknown;
  // What reading the written thing again is called here ("Refresh comments", "Refresh status" …).
  reloadLabel: string;
  onReload: () => void;
  className?: string;
}

// A failed write. One whose outcome is not known may have landed: it offers reading the result
// again rather than sending it twice.
export function WriteFailure({ error, reloadLabel, onReload, className }: WriteFailureProps) {
  return (
    <div role="alert" className={cn("flex flex-wrap items-center gap-2 text-xs text-destructive-text", className)}>
      <p>{errorText(error)}</p>
      {isOutcomeUnknown(error) && (
        <Button type="button" variant="outline" size="sm" onClick={onReload}>
          {reloadLabel}
        </Button>
      )}
    </div>
  );
}
