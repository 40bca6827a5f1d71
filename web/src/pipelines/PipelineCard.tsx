import { GitBranch, Loader2 } from "lucide-react";
import { translate } from "../i18n/text";
import { Badge } from "../ui/badge";
import { Button } from "../ui/button";
import { formatStartedAgo } from "../i18n/relative-time";
import { formatRunDuration, formatStartedAt, displayBadge, queueNote } from "./pipeline-format";
import type { Pipeline, Run } from "../api/pipeline-types";
import { AlertLine } from "./AlertLine";
import { CurrentStageStrip } from "./RunStages";
import { useRunClock } from "./use-run-clock";

export function RunBadge({ run }: { run: Run }) {
  const badge = displayBadge(run);
  return (
    <Badge variant={badge.variant} data-testid="run-state">
      {badge.spinner && <Loader2 aria-hidden="true" className="size-3 motion-safe:animate-spin" />}
      {badge.label}
    </Badge>
  );
}

export function BranchChip({ branch }: { branch: string }) {
  return (
    <span className="inline-flex min-w-0 items-center gap-1 text-xs text-muted-foreground" title={branch}>
      <GitBranch aria-hidden="true" className="size-3.5 shrink-0" />
      <span className="truncate">{branch}</span>
    </span>
  );
}

function rerunReason(pipeline: Pipeline): string | null {
  const run = pipeline.latestBuild;
  if (!run) return translate("common.message.rerunAndLogsAreUnavailableUntilTheFirstRun");
  const note = queueNote(pipeline.queueStatus);
  if (note) return note;
  if (run.status !== "completed" || !run.canRequeue) return translate("common.message.youCanRerunOnceThisRunFinishes");
  return null;
}

interface PipelineCardProps {
  org: string;
  project: string;
  pipeline: Pipeline;
  onSelect?(id: number): void;
  onRequeue(run: Run): void;
  pending: boolean;
  error?: string;
}

export function PipelineCard({ org, project, pipeline, onSelect, onRequeue, pending, error }: PipelineCardProps) {
  const run = pipeline.latestBuild;
  const now = useRunClock(run);
  const reason = rerunReason(pipeline);
  const note = queueNote(pipeline.queueStatus);
  const reasonId = `rerun-reason-${pipeline.id}`;
  const showPath = pipeline.path.replace(/\\/g, "") !== "";
  return (
    <article data-testid="pipeline-card" data-pipeline-id={pipeline.id} className="flex flex-col gap-3 rounded-xl border border-card-border bg-card p-4">
      <div className="flex items-start gap-2">
        <div className="min-w-0 flex-1">
          {onSelect ? (
            <button type="button" title={pipeline.name} className="block max-w-full truncate text-left font-semibold hover:underline" onClick={() => onSelect(pipeline.id)}>
              {pipeline.name}
            </button>
          ) : (
            <p className="truncate font-semibold" title={pipeline.name}>{pipeline.name}</p>
          )}
          {showPath && <p className="truncate text-xs text-muted-foreground">{pipeline.path}</p>}
        </div>
        <div className="flex shrink-0 items-center gap-1">
          {run ? <RunBadge run={run} /> : <Badge variant="outline">{translate("common.message.noRuns")}</Badge>}
          {note && <Badge variant="outline">{note}</Badge>}
        </div>
      </div>
      {run && (
        <div className="flex flex-wrap items-center gap-x-3 gap-y-1 text-xs text-muted-foreground">
          <span className="font-mono">{`#${run.buildNumber}`}</span>
          <BranchChip branch={run.branch} />
          <span title={formatStartedAt(run.startedAt)}>
            {`${formatStartedAgo(run.startedAt, now)} · ${formatRunDuration(run.startedAt, run.finishedAt, now)}`}
          </span>
        </div>
      )}
      {run && <CurrentStageStrip org={org} project={project} run={run} now={now} />}
      <div className="flex items-center gap-2">
        {reason && (
          <p id={reasonId} className="min-w-0 flex-1 text-xs text-muted-foreground">
            {reason}
          </p>
        )}
        <div className="ml-auto flex items-center gap-2">
          <Button
            size="sm"
            variant="outline"
            disabled={reason !== null || pending}
            aria-label={`${pipeline.name} ${translate("common.message.rerunLatestVariant2")}`}
            aria-describedby={reason ? reasonId : undefined}
            onClick={() => run && onRequeue(run)}
          >
            {pending ? translate("common.message.requesting") : translate("common.message.rerunLatest")}
          </Button>
          {onSelect && (
            <Button
              size="sm"
              variant="ghost"
              data-pipeline-detail={pipeline.id}
              aria-label={`${pipeline.name} ${translate("common.message.detailsVariant2")}`}
              onClick={() => onSelect(pipeline.id)}
            >
              {translate("common.message.details")}
            </Button>
          )}
        </div>
      </div>
      <AlertLine text={error} />
    </article>
  );
}
