import { useQuery } from "@tanstack/react-query";
import { AlertTriangle, ArrowLeft, ChevronDown, ExternalLink, Loader2, Pin, Trash2 } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { ApiClient } from "../api/client";
import { type CommandError, errorText } from "../api/command-error";
import { prListQuery } from "../data/pr-list-queries";
import { lazyText, resolveText, translate, type LazyText } from "../i18n/text";
import { usePipelineFilterStore } from "../stores/pipeline-filter-store";
import { Button } from "../ui/button";
import { ModalDescription, ModalDialog, ModalTitle } from "../ui/modal-dialog";
import { cn } from "../ui/cn";
import { Skeleton } from "../ui/skeleton";
import { Switch } from "../ui/switch";
import { isUnfinished } from "../data/pipeline-polling";
import { displayBadge, formatRunDuration, formatStartedAt } from "./pipeline-format";
import { pipelineRunsQuery, useDeleteBuild, useRequeueBuild } from "../data/pipeline-queries";
import type { Pipeline, Run } from "../api/pipeline-types";
import { AlertLine } from "./AlertLine";
import { BranchChip, PipelineCard, RunBadge } from "./PipelineCard";
import { RunStagesPanel, useBuildTimeline } from "./RunStages";
import { useRunClock } from "./use-run-clock";

interface HistoryProps {
  accountId: string;
  org: string;
  project: string;
  pipeline: Pipeline;
  onBack(): void;
}

export function PipelineRunHistory({ accountId, org, project, pipeline, onBack }: HistoryProps) {
  const workspaceKey = usePipelineFilterStore((s) => s.workspaceKey) ?? "";
  const pinned = usePipelineFilterStore((s) => s.pinned.includes(pipeline.id));
  const togglePin = usePipelineFilterStore((s) => s.togglePin);
  const myBranchOnly = usePipelineFilterStore((s) => s.myBranchOnly);
  const setMyBranchOnly = usePipelineFilterStore((s) => s.setMyBranchOnly);
  const headingRef = useRef<HTMLHeadingElement>(null);
  const runsHeadingRef = useRef<HTMLHeadingElement>(null);
  useEffect(() => headingRef.current?.focus(), [pipeline.id]);

  const runs = useQuery(pipelineRunsQuery(org, project, pipeline.id));
  const myPrs = useQuery(prListQuery({ kind: "project", org, project }, "created_by_me", { enabled: myBranchOnly, polling: false }));
  const requeue = useRequeueBuild(accountId, org, project, workspaceKey);
  const deletion = useDeleteBuild(accountId, org, project, workspaceKey, pipeline.id);

  const list = runs.data ?? [];
  const focusRun = list.find(isUnfinished) ?? list[0] ?? pipeline.latestBuild;
  const myBranches = new Set((myPrs.data ?? []).map((pr) => pr.sourceBranch));
  const kept = myBranchOnly ? list.filter((run) => myBranches.has(run.branch)) : list;

  const [expandedId, setExpandedId] = useState<number | null>(() =>
    isUnfinished(pipeline.latestBuild) ? pipeline.latestBuild!.id : null,
  );
  const autoExpanded = useRef<number | null>(expandedId);
  useEffect(() => {
    const first = runs.data?.find(isUnfinished);
    if (first && first.id !== autoExpanded.current) {
      autoExpanded.current = first.id;
      setExpandedId(first.id);
    }
  }, [runs.data]);
  const expanded = kept.find((run) => run.id === expandedId) ?? null;
  const timeline = useBuildTimeline(org, project, expanded, expanded !== null);

  const [confirming, setConfirming] = useState<Run | null>(null);
  const [status, setStatus] = useState<LazyText | null>(null);
  const confirmDelete = async (run: Run) => {
    try {
      if (!(await deletion.mutateAsync(run))) return;
    } catch {
      return;
    }
    if (expandedId === run.id) setExpandedId(null);
    setStatus(lazyText("pipeline.deletedRun", { number: run.buildNumber }));
    setConfirming(null);
    requestAnimationFrame(() => runsHeadingRef.current?.focus());
  };

  const queueEnabled = pipeline.queueStatus === "enabled";
  let listContent;
  if (runs.isPending || (myBranchOnly && myPrs.isPending)) {
    listContent = (
      <div className="flex flex-col gap-2" aria-label={translate("common.message.loadingRunHistory")}>
        <Skeleton className="h-5 w-1/3" />
        {[0, 1, 2].map((row) => (
          <Skeleton key={row} className="h-20" />
        ))}
      </div>
    );
  } else if (runs.isError || (myBranchOnly && myPrs.isError)) {
    listContent = (
      <div role="alert" className="flex flex-col items-start gap-2 text-sm">
        <p>{errorText(runs.isError ? runs.error : myPrs.error)}</p>
        <Button
          variant="outline"
          size="sm"
          onClick={() => {
            void runs.refetch();
            if (myBranchOnly) void myPrs.refetch();
          }}
        >
          {translate("common.message.retry")}
        </Button>
      </div>
    );
  } else if (kept.length === 0) {
    listContent = (
      <p className="text-sm text-muted-foreground">
        {myBranchOnly ? translate("common.message.noRunsMatchThisFilter") : translate("common.message.noRunsYet")}
      </p>
    );
  } else {
    listContent = (
      <ul className="flex flex-col gap-2" data-testid="run-list">
        {kept.map((run) => (
          <li key={run.id}>
            <RunCard
              run={{ ...run, canRequeue: run.canRequeue && queueEnabled }}
              onRequeue={requeue.mutate}
              requeuePending={requeue.isPending(pipeline.id)}
              onDelete={(target) => {
                deletion.reset();
                setConfirming(target);
              }}
              deletePending={confirming?.id === run.id && deletion.pending}
              timelineExpanded={expandedId === run.id}
              onToggleTimeline={() => setExpandedId((id) => (id === run.id ? null : run.id))}
              timelinePanel={
                expanded?.id === run.id ? (
                  <RunStagesPanel
                    accountId={accountId}
                    org={org}
                    project={project}
                    run={run}
                    timeline={timeline.data}
                    pending={timeline.isPending}
                    error={timeline.error}
                    onRetry={() => void timeline.refetch()}
                  />
                ) : null
              }
            />
          </li>
        ))}
      </ul>
    );
  }

  return (
    <div className="flex flex-col gap-4">
      <div className="flex flex-wrap items-center gap-2">
        <Button variant="ghost" size="sm" onClick={onBack}>
          <ArrowLeft aria-hidden="true" className="size-4" />
          {translate("common.message.pipelines")}
        </Button>
        <h2 ref={headingRef} tabIndex={-1} className="text-lg font-semibold outline-none">
          {`${pipeline.name} ${translate("common.message.runHistory")}`}
        </h2>
        <Button
          variant="outline"
          size="sm"
          aria-pressed={pinned}
          aria-label={`${pipeline.name} ${translate(pinned ? "common.message.unpinVariant2" : "common.message.pinVariant2")}`}
          onClick={() => togglePin(pipeline.id)}
        >
          <Pin aria-hidden="true" className={cn("size-3.5", pinned && "fill-current")} />
          {translate(pinned ? "common.message.unpin" : "common.message.pin")}
        </Button>
      </div>
      <PipelineCard
        org={org}
        project={project}
        pipeline={{ ...pipeline, latestBuild: focusRun ?? null }}
        onRequeue={requeue.mutate}
        pending={requeue.isPending(pipeline.id)}
        error={requeue.errorFor(pipeline.id)}
      />
      <div className="flex items-center gap-3">
        <h3 ref={runsHeadingRef} tabIndex={-1} className="text-sm font-semibold outline-none">
          {translate("common.message.upTo20RecentRuns")}
        </h3>
        <label className="ml-auto flex items-center gap-2 text-sm">
          <Switch checked={myBranchOnly} onCheckedChange={setMyBranchOnly} aria-label={translate("common.message.myBranchesOnly")} />
          {translate("common.message.myBranchesOnly")}
        </label>
      </div>
      <p role="status" aria-live="polite" className="text-sm text-muted-foreground">
        {resolveText(status)}
      </p>
      {myBranchOnly && (
        <p className="text-xs text-muted-foreground">{translate("common.message.showsOnlyBranchesFromYourPrsAmongTheLatest20Runs")}</p>
      )}
      {listContent}
      <DeleteRunDialog
        run={confirming}
        pending={deletion.pending}
        error={deletion.error}
        onCancel={() => {
          setConfirming(null);
          deletion.reset();
        }}
        onConfirm={(run) => void confirmDelete(run)}
      />
    </div>
  );
}

interface RunCardProps {
  run: Run;
  onRequeue(run: Run): void;
  requeuePending: boolean;
  onDelete?(run: Run): void;
  deletePending: boolean;
  timelineExpanded: boolean;
  onToggleTimeline?(): void;
  timelinePanel: React.ReactNode;
}

export function RunCard({ run, onRequeue, requeuePending, onDelete, deletePending, timelineExpanded, onToggleTimeline, timelinePanel }: RunCardProps) {
  const now = useRunClock(run);
  const [error, setError] = useState<string | null>(null);
  const panelId = `build-timeline-${run.id}`;
  const openLogs = () => {
    setError(null);
    ApiClient.openExternal(run.webUrl).catch((failure: unknown) => setError(errorText(failure)));
  };
  return (
    <article data-testid="run-card" data-run-id={run.id} className="flex flex-col gap-2 rounded-lg border border-border bg-card p-3">
      <div className="flex flex-wrap items-center gap-x-3 gap-y-1 text-sm">
        <span className="font-medium">{run.pipelineName}</span>
        <span className="font-mono text-xs">{`#${run.buildNumber}`}</span>
        <BranchChip branch={run.branch} />
        <span className="text-xs text-muted-foreground">{formatStartedAt(run.startedAt)}</span>
        <span className="text-xs text-muted-foreground">{formatRunDuration(run.startedAt, run.finishedAt, now)}</span>
        <span className="ml-auto">
          <RunBadge run={run} />
        </span>
      </div>
      <div className="flex flex-wrap items-center justify-end gap-2">
        {onToggleTimeline && (
          <Button variant="ghost" size="sm" aria-expanded={timelineExpanded} aria-controls={panelId} onClick={onToggleTimeline}>
            <ChevronDown aria-hidden="true" className={cn("size-3.5 transition-transform", timelineExpanded && "rotate-180")} />
            {translate("common.message.runStages")}
          </Button>
        )}
        <Button
          variant="outline"
          size="sm"
          aria-label={translate("common.message.rerunValue", { p0: run.pipelineName })}
          disabled={run.status !== "completed" || !run.canRequeue || requeuePending}
          onClick={() => onRequeue(run)}
        >
          {translate("common.message.rerun")}
        </Button>
        {run.status === "completed" && onDelete && (
          <Button
            variant="ghost"
            size="icon"
            aria-label={translate("pipeline.deleteRunLabel", { number: run.buildNumber })}
            title={translate("pipeline.deleteRunLabel", { number: run.buildNumber })}
            disabled={deletePending}
            onClick={() => onDelete(run)}
          >
            {deletePending ? <Loader2 aria-hidden="true" className="size-4 motion-safe:animate-spin" /> : <Trash2 aria-hidden="true" className="size-4" />}
          </Button>
        )}
        <Button variant="ghost" size="sm" aria-label={translate("common.message.openWebLogsForValue", { p0: run.pipelineName })} onClick={openLogs}>
          <ExternalLink aria-hidden="true" className="size-3.5" />
          {translate("common.message.openWebLogs")}
        </Button>
      </div>
      {timelineExpanded && (
        <div id={panelId} className="border-t border-border pt-2">
          {timelinePanel}
        </div>
      )}
      <AlertLine text={error} />
    </article>
  );
}

interface DialogProps {
  run: Run | null;
  pending: boolean;
  error: CommandError | null;
  onCancel(): void;
  onConfirm(run: Run): void;
}

export function DeleteRunDialog({ run, pending, error, onCancel, onConfirm }: DialogProps) {
  const cancelRef = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    if (run) cancelRef.current?.focus();
  }, [run]);
  if (!run) return null;
  const cancel = () => !pending && onCancel();
  return (
    <ModalDialog role="alertdialog" onDismiss={cancel} className="max-w-[28rem]">
        <ModalTitle className="flex items-center gap-2 text-base font-semibold">
          <AlertTriangle aria-hidden="true" className="size-4 text-destructive-text" />
          {translate("pipeline.deleteRunTitle")}
        </ModalTitle>
        <ModalDescription asChild>
          <div className="flex flex-col gap-1 text-sm text-muted-foreground">
            <p>{translate("pipeline.deleteRunSummary", { name: run.pipelineName, number: run.buildNumber, state: displayBadge(run).label })}</p>
            <p>{translate("pipeline.deleteRunDescription")}</p>
          </div>
        </ModalDescription>
        {error && (
          <p role="alert" className="text-sm text-destructive-text">
            {error.hint ? `${error.message} ${error.hint}` : error.message}
          </p>
        )}
        <div className="flex justify-end gap-2">
          <Button ref={cancelRef} variant="outline" disabled={pending} onClick={cancel}>
            {translate("common.message.cancel")}
          </Button>
          <Button variant="destructive" disabled={pending} onClick={() => onConfirm(run)}>
            {pending && <Loader2 aria-hidden="true" className="size-4 motion-safe:animate-spin" />}
            {pending ? translate("pipeline.deletingRun") : translate("common.message.delete")}
          </Button>
        </div>
    </ModalDialog>
  );
}
