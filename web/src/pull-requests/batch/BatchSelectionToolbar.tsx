import { translate } from "../../i18n/text";
import { Button } from "../../ui/button";
import { type BatchApprovalController, type BatchPair, type BatchState } from "./batch-controller";

export function BatchSelectionToolbar({ controller, state, active }: { controller: BatchApprovalController; state: BatchState; active: readonly BatchPair[] }) {
  const count = state.selected.length;
  return (
    <div
      role="group"
      data-batch-toolbar
      aria-label={translate("common.message.selectPrsForBatchApproval")}
      className="flex flex-col gap-2 rounded-lg border border-border/80 px-3 py-2 text-sm"
    >
      <div className="flex flex-wrap items-center gap-2">
        <Button variant="outline" size="sm" onClick={() => controller.selectAll(active)}>
          {translate("common.message.selectAllDisplayedPrs")}
        </Button>
        <span role="status" className="text-xs text-muted-foreground">{`${count} ${translate("common.message.20Selected")}`}</span>
        <Button variant="ghost" size="sm" disabled={count === 0} onClick={() => controller.clearSelection()}>
          {translate("common.message.clear")}
        </Button>
        <Button size="sm" data-batch-confirm-trigger disabled={count === 0} className="ml-auto" onClick={() => void controller.prepare()}>
          {translate("pr.approveCount", { count })}
        </Button>
        <Button variant="ghost" size="sm" onClick={() => controller.reset()}>
          {translate("common.message.exitSelection")}
        </Button>
      </div>
      <p className="text-xs text-subtle-foreground">{translate("common.message.onlyPrsLoadedInThisTabAreSelectedDraftsAndAlreadyApprovedPrsAre")}</p>
    </div>
  );
}
