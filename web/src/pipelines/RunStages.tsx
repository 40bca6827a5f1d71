import { useQuery } from "@tanstack/react-query";
import { Activity, AlertTriangle, Ban, CheckCircle2, ChevronRight, Circle, CircleDashed, Clock, ExternalLink, XCircle } from "lucide-react";
import { useEffect, useState } from "react";
import { ApiClient } from "../api/client";
import { errorText, toCommandError } from "../api/command-error";
import { translate } from "../i18n/text";
import { Button } from "../ui/button";
import { cn } from "../ui/cn";
import { Skeleton } from "../ui/skeleton";
import { isUnfinished } from "../data/pipeline-polling";
import { formatRunDuration, logPreviewCaption } from "./pipeline-format";
import { AlertLine } from "./AlertLine";
import { buildTimelineQuery, failureLogPreviewQuery } from "../data/pipeline-queries";
import type { BuildTimeline, RecordResult, RecordState, Run, TimelineRecord } from "../api/pipeline-types";
import { buildStageTree, currentStage, type StageNode } from "./stage-tree";

const STATE_KEYS: Record<RecordState, string> = {
  pending: "common.message.pending",
  in_progress: "common.message.inProgress",
  completed: "common.message.completed",
};

const RESULT_KEYS: Record<RecordResult, string> = {
  succeeded: "common.message.succeeded",
  succeeded_with_issues: "common.message.warnings",
  failed: "common.message.failed",
  canceled: "common.message.cancel",
  skipped: "common.message.skipped",
  abandoned: "common.message.abandoned",
};

export function useBuildTimeline(org: string, project: string, run: Run | null, enabled: boolean) {
  return useQuery(buildTimelineQuery(org, project, run, enabled));
}

function StatusIcon({ record }: { record: TimelineRecord }) {
  const common = "size-4 shrink-0";
  if (record.state === "in_progress") return <CircleDashed aria-hidden="true" className={cn(common, "text-primary-text motion-safe:animate-spin")} />;
  if (record.state === "pending") return <Circle aria-hidden="true" className={cn(common, "text-muted-foreground")} />;
  if (record.result === "failed") return <XCircle aria-hidden="true" className={cn(common, "text-destructive-text")} />;
  if (record.result === "succeeded_with_issues") return <AlertTriangle aria-hidden="true" className={cn(common, "text-warning-text")} />;
  if (record.result === "canceled" || record.result === "skipped" || record.result === "abandoned")
    return <Ban aria-hidden="true" className={cn(common, "text-muted-foreground")} />;
  return <CheckCircle2 aria-hidden="true" className={cn(common, "text-success-text")} />;
}

export function CurrentStageStrip({ org, project, run, now }: { org: string; project: string; run: Run; now: number }) {
  const unfinished = isUnfinished(run);
  const timeline = useBuildTimeline(org, project, run, unfinished);
  if (!unfinished) return null;
  const stage = timeline.data ? currentStage(timeline.data.records) : null;
  const joined = stage?.path.join(" › ") ?? "";
  return (
    <div data-testid="current-stage-strip" className="flex flex-col gap-1 rounded-lg border border-border/70 bg-muted/40 px-3 py-2 text-xs">
      <div className="flex items-center gap-2">
        <Activity aria-hidden="true" className="size-3.5 motion-safe:animate-pulse" />
        <span className="font-medium">{stage ? translate(STATE_KEYS[stage.state]) : translate("common.message.checkingCurrentStage")}</span>
        <span className="ml-auto inline-flex items-center gap-1 text-muted-foreground">
          <Clock aria-hidden="true" className="size-3.5" />
          {formatRunDuration(run.startedAt, run.finishedAt, now)}
        </span>
      </div>
      {timeline.isPending ? (
        <Skeleton className="h-3 w-2/3" />
      ) : stage ? (
        <p className="truncate" title={joined} role="status" aria-label={translate("common.message.currentStageValue", { p0: joined })}>
          {joined}
          {stage.concurrentCount > 0 &&
            ` ${translate("common.message.and")} ${stage.concurrentCount} ${translate("common.message.otherStagesRunning")}`}
        </p>
      ) : (
        <p className="text-muted-foreground">
          {timeline.isError ? translate("common.message.retryingStageRefresh") : translate("common.message.checkingQueuedTasks")}
        </p>
      )}
    </div>
  );
}

interface PanelProps {
  accountId: string | null;
  org: string;
  project: string;
  run: Run;
  timeline: BuildTimeline | undefined;
  pending: boolean;
  error: unknown;
  onRetry(): void;
}

export function RunStagesPanel({ accountId, org, project, run, timeline, pending, error, onRetry }: PanelProps) {
  const [openLog, setOpenLog] = useState<string | null>(null);
  useEffect(() => setOpenLog(null), [accountId, org, project, run.id]);
  if (pending)
    return (
      <div role="status" aria-label={translate("common.message.loadingRunStages")} className="flex flex-col gap-2">
        {[0, 1, 2].map((row) => (
          <Skeleton key={row} className="h-6" />
        ))}
      </div>
    );
  if (error && !timeline)
    return (
      <div role="alert" className="flex flex-col items-start gap-2 text-sm">
        <p>{errorText(error)}</p>
        <Button variant="outline" size="sm" onClick={onRetry}>
          {translate("common.message.reloadStages")}
        </Button>
      </div>
    );
  const tree = buildStageTree(timeline?.records ?? []);
  return (
    <div className="flex flex-col gap-2">
      <div className="flex items-center gap-2">
        <h4 className="text-sm font-semibold">{translate("common.message.runStages")}</h4>
        {!!error && (
          <Button variant="ghost" size="sm" onClick={onRetry}>
            {translate("common.message.retryRefresh")}
          </Button>
        )}
      </div>
      {tree.length === 0 ? (
        <p className="text-sm text-muted-foreground">{translate("common.message.noStagesJobsOrTasksToDisplay")}</p>
      ) : (
        <ul data-testid="stage-tree" className="flex flex-col gap-1">
          {tree.map((node) => (
            <StageTreeNode
              key={node.record.id}
              node={node}
              depth={0}
              accountId={accountId}
              org={org}
              project={project}
              run={run}
              selectedLogRecordId={openLog}
              onToggleLog={(id) => setOpenLog((open) => (open === id ? null : id))}
            />
          ))}
        </ul>
      )}
    </div>
  );
}

interface NodeProps {
  node: StageNode;
  depth: number;
  accountId: string | null;
  org: string;
  project: string;
  run: Run;
  selectedLogRecordId: string | null;
  onToggleLog(recordId: string): void;
}

function StageRow({ record }: { record: TimelineRecord }) {
  const label = record.result ? translate(RESULT_KEYS[record.result]) : translate(STATE_KEYS[record.state]);
  return (
    <span className="flex min-w-0 flex-1 items-center gap-2 text-sm">
      <StatusIcon record={record} />
      <span className="truncate">{record.name}</span>
      <span data-testid="stage-state" className="ml-auto shrink-0 text-xs text-muted-foreground">
        {label}
        {(record.startedAt || record.finishedAt) && ` · ${formatRunDuration(record.startedAt, record.finishedAt, Date.now())}`}
      </span>
    </span>
  );
}

export function StageTreeNode(props: NodeProps) {
  const { node, depth, accountId, org, project, run, selectedLogRecordId, onToggleLog } = props;
  const { record } = node;
  const offersLog = run.result === "failed" && record.kind === "task" && record.result === "failed" && record.logAvailable;
  const open = selectedLogRecordId === record.id;
  const regionId = `build-log-preview-${run.id}-${record.id}`;
  const logOffer = offersLog && (
    <div className="ml-6 flex flex-col gap-2">
      <Button
        variant="ghost"
        size="sm"
        className="self-start"
        aria-expanded={open}
        aria-controls={regionId}
        disabled={!accountId}
        title={accountId ? undefined : translate("common.message.checkingAccountInformation")}
        onClick={() => onToggleLog(record.id)}
      >
        {open ? translate("common.message.closeErrorLog") : translate("common.message.viewErrorLog")}
      </Button>
      {open && (
        <div id={regionId}>
          <FailureLogPreview accountId={accountId} org={org} project={project} buildId={run.id} recordId={record.id} webUrl={run.webUrl} />
        </div>
      )}
    </div>
  );
  if (node.children.length === 0)
    return (
      <li data-record-id={record.id} data-record-kind={record.kind} className="flex flex-col gap-1">
        <StageRow record={record} />
        {logOffer}
      </li>
    );
  const expanded = record.state === "in_progress" || record.result === "failed" || record.result === "succeeded_with_issues" || depth === 0;
  return (
    <li data-record-id={record.id} data-record-kind={record.kind}>
      <details open={expanded} className="group">
        <summary className="flex cursor-pointer list-none items-center gap-1">
          <ChevronRight aria-hidden="true" className="size-3.5 transition-transform group-open:rotate-90" />
          <StageRow record={record} />
        </summary>
        {logOffer}
        <ul className="ml-3 flex flex-col gap-1 border-l border-border pl-3">
          {node.children.map((child) => (
            <StageTreeNode key={child.record.id} {...props} node={child} depth={depth + 1} />
          ))}
        </ul>
      </details>
    </li>
  );
}

interface PreviewProps {
  accountId: string | null;
  org: string;
  project: string;
  buildId: number;
  recordId: string;
  webUrl: string;
}

export function FailureLogPreview({ accountId, org, project, buildId, recordId, webUrl }: PreviewProps) {
  const preview = useQuery(failureLogPreviewQuery(accountId, org, project, buildId, recordId));
  const [linkError, setLinkError] = useState<string | null>(null);
  const openFullLog = () => {
    setLinkError(null);
    ApiClient.openExternal(webUrl).catch((error: unknown) => setLinkError(errorText(error)));
  };
  let body;
  if (preview.isPending) {
    body = (
      <div role="status" aria-label={translate("common.message.loadingErrorLog")} className="flex flex-col gap-2">
        <Skeleton className="h-4" />
        <Skeleton className="h-16" />
      </div>
    );
  } else if (preview.isError) {
    const error = toCommandError(preview.error);
    const advice =
      error.code === "NETWORK_OFFLINE"
        ? translate("common.message.reconnectAndReloadThisLog")
        : error.code === "ADO_FORBIDDEN"
          ? translate("common.message.checkThisAccountSBuildLogReadPermissionsInAzureDevops")
          : error.hint;
    body = (
      <div role="alert" className="flex flex-col items-start gap-1 text-sm">
        <p>{error.message}</p>
        {advice && <p className="text-muted-foreground">{advice}</p>}
        {error.retryable && (
          <Button variant="outline" size="sm" onClick={() => void preview.refetch()}>
            {translate("common.message.reloadLog")}
          </Button>
        )}
      </div>
    );
  } else {
    const { lines, truncated, redacted } = preview.data;
    body = (
      <>
        <p className="sr-only" role="status">
          {lines.length > 0
            ? translate("common.message.loadedValueErrorLogLines", { p0: lines.length })
            : translate("common.message.thisTaskSLogIsEmpty")}
        </p>
        <p className="text-xs text-muted-foreground">
          {logPreviewCaption(lines.length, truncated, redacted)}
        </p>
        {lines.length > 0 ? (
          <pre data-testid="failure-log-lines" className="editor-text max-h-64 overflow-auto whitespace-pre-wrap break-words rounded-md border border-border bg-muted/60 p-2 text-xs">
            {lines.join("\n")}
          </pre>
        ) : (
          <p className="text-sm text-muted-foreground">{translate("common.message.thisTaskSLogIsEmpty")}</p>
        )}
        <p className="text-xs text-muted-foreground">
          {translate("common.message.commonCredentialsAreAutomaticallyRedactedNotAllSecretsInTheOriginalLogCanBe")}
        </p>
      </>
    );
  }
  return (
    <section aria-label={translate("common.message.errorLogPreview")} className="flex flex-col gap-2">
      {body}
      <Button variant="ghost" size="sm" className="self-start" onClick={openFullLog}>
        <ExternalLink aria-hidden="true" className="size-3.5" />
        {translate("common.message.fullLogInAzureDevops")}
      </Button>
      <AlertLine text={linkError} />
    </section>
  );
}
