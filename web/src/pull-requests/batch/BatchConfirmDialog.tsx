import { useEffect, useRef } from "react";
import { translate } from "../../i18n/text";
import { Button } from "../../ui/button";
import { ModalDescription, ModalDialog, ModalTitle } from "../../ui/modal-dialog";
import type { BatchApprovalController, BatchState } from "./batch-controller";
import { itemMessage, STATUS_LABELS, voteLabel } from "./batch-labels";

function focusTrigger() {
  const target = document.querySelector<HTMLElement>("[data-batch-confirm-trigger]") ?? document.querySelector<HTMLElement>("[data-batch-toolbar]");
  target?.focus();
}

export function BatchConfirmDialog({ controller, state, org, project }: { controller: BatchApprovalController; state: BatchState; org: string; project: string }) {
  const open = state.phase === "preparing" || state.phase === "confirming";
  const cancelRef = useRef<HTMLButtonElement>(null);
  const wasOpen = useRef(false);
  useEffect(() => {
    if (open && !wasOpen.current) cancelRef.current?.focus();
    if (!open && wasOpen.current) requestAnimationFrame(focusTrigger);
    wasOpen.current = open;
  }, [open]);
  if (!open) return null;
  const preparing = state.phase === "preparing";
  const items = state.batch?.items ?? [];
  const eligible = items.filter((item) => item.status === "queued").length;

  return (
    <ModalDialog
      busy={preparing}
      onDismiss={() => controller.cancel()}
      className="max-h-[80vh] max-w-[48rem] overflow-y-auto"
    >
        <ModalTitle className="text-base font-semibold">{translate("common.message.approveSelectedPrs")}</ModalTitle>
        <ModalDescription className="text-sm text-muted-foreground">
          {translate("common.message.approveOnlyPrsYouHaveReviewedApprovalDoesNotMergeAPr")}
        </ModalDescription>
        <p className="text-sm">
          {`${org} / ${project} ${translate("common.message.reviewer")} `}
          {state.batch?.reviewerName ?? translate("common.message.checkingVariant2")}
        </p>
        {preparing ? (
          <p role="status" className="text-sm text-subtle-foreground">
            {translate("common.message.checkingTheLatestPrStateNoApprovalsHaveBeenSentYet")}
          </p>
        ) : (
          <>
            <p className="text-sm font-medium">{translate("batch.eligibleSummary", { eligible, excluded: items.length - eligible })}</p>
            <ul className="flex flex-col gap-2">
              {items.map((item) => (
                <li key={`${item.repoId}/${item.prId}`} className="flex flex-col gap-0.5 rounded-md border border-border px-3 py-2 text-sm">
                  <span className="font-medium">{`#${item.prId} ${item.title}`}</span>
                  <span className="text-xs text-muted-foreground">{`${item.repositoryName} · ${item.sourceBranch} → ${item.targetBranch}`}</span>
                  <span className="text-xs">
                    {`${translate("common.message.currentVote")} ${voteLabel(item.currentVote)} · `}
                    {item.status === "queued" ? translate("common.message.willApprove") : translate(STATUS_LABELS[item.status])}
                  </span>
                  {itemMessage(item) !== "" && <span className="text-xs text-subtle-foreground">{itemMessage(item)}</span>}
                </li>
              ))}
            </ul>
          </>
        )}
        <p className="text-xs text-subtle-foreground">{translate("common.message.sourceChangesAreCheckedJustBeforeSendingCommitsAddedBetweenThatCheckAndApproval")}</p>
        <div className="flex justify-end gap-2">
          <Button ref={cancelRef} variant="outline" onClick={() => controller.cancel()}>
            {translate("common.message.cancel")}
          </Button>
          <Button variant="approve" disabled={preparing || eligible === 0} onClick={() => void controller.confirm()}>
            {translate("batch.confirmCount", { count: eligible })}
          </Button>
        </div>
    </ModalDialog>
  );
}
