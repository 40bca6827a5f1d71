import { translate } from "../../i18n/text";
import { Button } from "../../ui/button";
import { cn } from "../../ui/cn";
import type { BatchApprovalController, BatchState } from "./batch-controller";
import { itemMessage, STATUS_LABELS } from "./batch-labels";

export function BatchResultsPanel({ controller, state }: { controller: BatchApprovalController; state: BatchState }) {
  const { batch, phase, checking, readOnly } = state;
  if (!batch || (phase !== "running" && phase !== "stopping" && phase !== "finished")) return null;
  const items = batch.items;
  const count = (...statuses: string[]) => items.filter((item) => statuses.includes(item.status)).length;
  const summary = translate("batch.resultSummary", {
    settled: items.length - count("queued", "running"),
    total: items.length,
    approved: count("approved", "alreadyApproved"),
    failed: count("failed"),
    unknown: count("needsVerification"),
    notSent: count("notSent"),
  });
  const moving = phase === "running" || phase === "stopping";
  return (
    <section aria-label={translate("common.message.batchApprovalResults")} className="flex flex-col gap-2 rounded-lg border border-border/80 px-3 py-2 text-sm">
      <div className="flex items-center gap-2">
        <h2 className="min-w-0 flex-1 font-semibold">
          <span role="status">{summary}</span>
        </h2>
        {moving && (
          <Button variant="outline" size="sm" disabled={phase === "stopping"} onClick={() => controller.stop()}>
            {translate(phase === "stopping" ? "common.message.waitingForSentRequests" : "common.message.stopRemainingRequests")}
          </Button>
        )}
      </div>
      <ul className="flex max-h-72 flex-col gap-1.5 overflow-y-auto">
        {items.map((item) => {
          const message = itemMessage(item);
          return (
            <li key={`${item.repoId}/${item.prId}`} data-batch-item={item.prId} data-batch-status={item.status} className="flex flex-col">
              <span>
                {`#${item.prId} ${item.title} · `}
                <span className={cn("font-medium", item.status === "running" && "motion-safe:animate-pulse")}>{translate(STATUS_LABELS[item.status])}</span>
              </span>
              {(message !== "" || item.cacheWarning) && (
                <span className="text-xs text-subtle-foreground">
                  {message}
                  {item.cacheWarning && ` ${translate("common.message.approvalSucceededButCacheRefreshFailed")}`}
                </span>
              )}
            </li>
          );
        })}
      </ul>
      {phase === "finished" && (
        <div className="flex flex-wrap gap-2">
          <Button
            variant="outline"
            size="sm"
            disabled={checking || count("needsVerification", "failed") === 0}
            onClick={() => void controller.inspect()}
          >
            {translate(checking ? "common.message.verifyingRemoteResult" : "common.message.verifyResults")}
          </Button>
          <Button
            variant="outline"
            size="sm"
            disabled={checking || readOnly || !items.some((item) => item.status === "failed" && item.retryable)}
            onClick={() => void controller.retry()}
          >
            {translate("common.message.retryFailedItems")}
          </Button>
          <Button variant="ghost" size="sm" disabled={checking} onClick={() => controller.reset()}>
            {translate("common.message.closeResults")}
          </Button>
        </div>
      )}
      <p className="text-xs text-subtle-foreground">{translate("common.message.stoppingOrClosingDoesNotUndoCompletedApprovalsSelectUnprocessedItemsAgain")}</p>
    </section>
  );
}
