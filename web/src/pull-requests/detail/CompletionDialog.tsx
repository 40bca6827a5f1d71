import { Loader2, X } from "lucide-react";
import { useEffect, useRef } from "react";
import { translate } from "../../i18n/text";
import { Button } from "../../ui/button";
import { ModalDescription, ModalDialog, ModalTitle } from "../../ui/modal-dialog";
import { MERGE_STRATEGIES } from "./review-labels";
import type { MergeStrategy, PrDetailDto } from "../../api/review-types";
import type { Completion } from "./use-completion";

export function CompletionDialog({ completion, detail }: { completion: Completion; detail: PrDetailDto }) {
  const listRef = useRef<HTMLSelectElement>(null);
  const { open, running, choices, setChoices } = completion;
  useEffect(() => {
    if (open) listRef.current?.focus();
  }, [open]);
  if (!open) return null;
  const strategy = MERGE_STRATEGIES.find((row) => row.value === choices.mergeStrategy) ?? MERGE_STRATEGIES[0];
  const canConfirm = !!detail.sourceCommitId && !running && !completion.sourceChanged;

  return (
    <ModalDialog busy={running} onDismiss={completion.closeDialog} className="max-w-[32rem] gap-4">
        <div className="flex items-start gap-3">
          <div className="flex-1">
            <ModalTitle className="text-base font-semibold">{translate("common.message.completePr")}</ModalTitle>
            <ModalDescription className="text-sm text-muted-foreground">
              {translate("common.message.thisMergesIntoTheTargetBranchRatherThanJustApprovingTheReview")}
            </ModalDescription>
          </div>
          <Button variant="ghost" size="icon" aria-label={translate("common.message.closePrCompletionDialog")} disabled={running} onClick={completion.closeDialog}>
            <X aria-hidden="true" className="size-4" />
          </Button>
        </div>
        <div className="rounded-lg border border-border bg-muted/50 px-3 py-2 text-sm">
          <p className="font-medium">{`#${detail.id} ${detail.title}`}</p>
          <p className="font-mono text-xs text-muted-foreground">{`${detail.sourceBranch} → ${detail.targetBranch}`}</p>
        </div>
        <div className="flex flex-col gap-1.5">
          <label htmlFor="merge-strategy" className="text-sm font-medium">
            {translate("common.message.mergeStrategy")}
          </label>
          <select
            ref={listRef}
            id="merge-strategy"
            value={choices.mergeStrategy}
            disabled={running}
            onChange={(event) => setChoices({ ...choices, mergeStrategy: event.target.value as MergeStrategy })}
            className="h-9 rounded-md border border-input bg-background px-2 text-sm"
          >
            {MERGE_STRATEGIES.map((row) => (
              <option key={row.value} value={row.value}>
                {row.label}
              </option>
            ))}
          </select>
          <p className="text-xs text-muted-foreground">{translate(strategy.description)}</p>
        </div>
        {(
          [
            ["deleteSourceBranch", "common.message.deleteSourceBranchAfterCompletion"],
            ["transitionWorkItems", "common.message.transitionLinkedWorkItems"],
          ] as const
        ).map(([field, label]) => (
          <label key={field} className="flex items-center gap-2 text-sm">
            <input
              type="checkbox"
              checked={choices[field]}
              disabled={running}
              onChange={(event) => setChoices({ ...choices, [field]: event.target.checked })}
            />
            {translate(label)}
          </label>
        ))}
        <p className="text-xs text-muted-foreground">{translate("common.message.azureDevopsBranchPoliciesAndYourAccountPermissionsApply")}</p>
        {completion.sourceChanged && (
          <p role="alert" className="text-sm text-warning-text-strong">
            {translate("common.message.newCommitsWereAddedCloseThisDialogAndReviewTheChangesAgain")}
          </p>
        )}
        <div className="flex justify-end gap-2">
          <Button variant="outline" disabled={running} onClick={completion.closeDialog}>
            {translate("common.message.cancel")}
          </Button>
          <Button variant="destructive" disabled={!canConfirm} onClick={() => void completion.complete()}>
            {running && <Loader2 aria-hidden="true" className="size-4 animate-spin" />}
            {translate(running ? "common.message.requestingCompletion" : "common.message.completePr")}
          </Button>
        </div>
    </ModalDialog>
  );
}
