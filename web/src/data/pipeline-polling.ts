import type { Pipeline, Run } from "../api/pipeline-types";

export const FAST_POLL_MS = 5_000;
export const SLOW_POLL_MS = 30_000;

export function isUnfinished(run: Run | null | undefined): boolean {
  return !!run && run.status !== "completed";
}

export function runsRefetchInterval(runs: readonly Run[] | undefined, errored: boolean): number {
  if (errored) return SLOW_POLL_MS;
  return (runs ?? []).some(isUnfinished) ? FAST_POLL_MS : SLOW_POLL_MS;
}

export function overviewRefetchInterval(pipelines: readonly Pipeline[] | undefined, detailOpen: boolean, errored: boolean): number {
  if (detailOpen) return SLOW_POLL_MS;
  const latest = (pipelines ?? []).flatMap((pipeline) => (pipeline.latestBuild ? [pipeline.latestBuild] : []));
  return runsRefetchInterval(latest, errored);
}

export function countRunningPipelines(pipelines: readonly Pipeline[] | undefined): number {
  return (pipelines ?? []).filter((pipeline) => isUnfinished(pipeline.latestBuild)).length;
}

export function timelineRefetchInterval(run: Run | null, errored: boolean): number | false {
  if (!isUnfinished(run)) return false;
  return errored ? SLOW_POLL_MS : FAST_POLL_MS;
}
