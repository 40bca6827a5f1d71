import { queryOptions, useMutation, useMutationState, useQueryClient, type Mutation } from "@tanstack/react-query";
import { useCallback } from "react";
import { ApiClient } from "../api/client";
import { type CommandError, errorText, toCommandError } from "../api/command-error";
import { QueryKeys } from "./query-keys";
import { overviewRefetchInterval, runsRefetchInterval, timelineRefetchInterval } from "./pipeline-polling";
import type { BuildTimeline, LogPreview, Pipeline, Run } from "../api/pipeline-types";

export function pipelineOverviewQuery(accountId: string | null, org: string, project: string, detailOpen: boolean) {
  return queryOptions({
    queryKey: QueryKeys.pipelineOverview(accountId ?? "", org, project),
    queryFn: () => ApiClient.listPipelines(org, project) as Promise<Pipeline[]>,
    enabled: accountId !== null,
    refetchOnMount: "always",
    refetchIntervalInBackground: false,
    refetchInterval: (query) => overviewRefetchInterval(query.state.data, detailOpen, query.state.status === "error"),
  });
}

export function pipelineRunsQuery(org: string, project: string, pipelineId: number) {
  return queryOptions({
    queryKey: QueryKeys.pipelineRuns(org, project, pipelineId),
    queryFn: () => ApiClient.listPipelineRuns(org, project, pipelineId) as Promise<Run[]>,
    refetchOnMount: "always",
    refetchIntervalInBackground: false,
    refetchInterval: (query) => runsRefetchInterval(query.state.data, query.state.status === "error"),
  });
}

export function buildTimelineQuery(org: string, project: string, run: Run | null, enabled: boolean) {
  return queryOptions({
    queryKey: QueryKeys.buildTimeline(org, project, run?.id ?? 0),
    queryFn: () => ApiClient.getBuildTimeline(org, project, run!.id) as Promise<BuildTimeline>,
    enabled: enabled && run !== null,
    staleTime: 0,
    refetchIntervalInBackground: false,
    refetchInterval: (query) => timelineRefetchInterval(run, query.state.status === "error"),
  });
}

export function failureLogPreviewQuery(accountId: string | null, org: string, project: string, buildId: number, recordId: string | null) {
  return queryOptions({
    queryKey: QueryKeys.buildLogPreview(accountId ?? "", org, project, buildId, recordId ?? ""),
    queryFn: () => ApiClient.getFailureLogPreview(org, project, buildId, recordId!) as Promise<LogPreview>,
    enabled: !!accountId && !!recordId,
    staleTime: Infinity,
    gcTime: 60_000,
    refetchOnWindowFocus: false,
    retry: false,
  });
}

// After a rerun or a deletion: the overview, the pipeline's runs and the watched-builds list.
function invalidateAfterWrite(client: ReturnType<typeof useQueryClient>, accountId: string | null, org: string, project: string, pipelineId: number) {
  return Promise.all([
    client.invalidateQueries({ queryKey: QueryKeys.pipelineOverview(accountId ?? "", org, project) }),
    client.invalidateQueries({ queryKey: QueryKeys.pipelineRuns(org, project, pipelineId) }),
    client.invalidateQueries({ queryKey: QueryKeys.builds(org, project) }),
  ]);
}

export function useRequeueBuild(accountId: string | null, org: string, project: string, workspaceKey: string) {
  const client = useQueryClient();
  const mutationKey = ["requeue-build", workspaceKey, org, project] as const;
  const mutation = useMutation({
    mutationKey,
    retry: false,
    mutationFn: (run: Run) => ApiClient.requeueBuild(org, project, run.id) as Promise<Run>,
    onSuccess: (_queued, run) => invalidateAfterWrite(client, accountId, org, project, run.pipelineId),
  });
  const states = useMutationState({
    filters: { mutationKey },
    select: (m: Mutation<unknown, unknown, unknown>) => ({ run: m.state.variables as Run | undefined, status: m.state.status, error: m.state.error }),
  });
  const latestFor = useCallback(
    (pipelineId: number) => [...states].reverse().find((state) => state.run?.pipelineId === pipelineId),
    [states],
  );
  const isPending = useCallback((pipelineId: number) => latestFor(pipelineId)?.status === "pending", [latestFor]);
  const errorFor = useCallback(
    (pipelineId: number) => {
      const latest = latestFor(pipelineId);
      return latest?.status === "error" ? errorText(latest.error) : undefined;
    },
    [latestFor],
  );
  const mutate = useCallback(
    (run: Run) => {
      const running = client.getMutationCache().findAll({ mutationKey, status: "pending" });
      if (running.some((m) => (m.state.variables as Run | undefined)?.pipelineId === run.pipelineId)) return;
      mutation.mutate(run);
    },
    // eslint-disable-next-line react-hooks/exhaustive-deps -- The key is made of the arguments; a new key comes with new arguments.
    [client, mutation.mutate, workspaceKey, org, project],
  );
  return { isPending, errorFor, mutate };
}

export function useDeleteBuild(accountId: string | null, org: string, project: string, workspaceKey: string, pipelineId: number) {
  const client = useQueryClient();
  const mutation = useMutation({
    mutationKey: ["delete-build", workspaceKey, org, project, pipelineId],
    retry: false,
    mutationFn: (run: Run) => ApiClient.deleteBuild(org, project, run.id),
    onSuccess: () => invalidateAfterWrite(client, accountId, org, project, pipelineId),
  });
  const mutateAsync = useCallback(
    async (run: Run) => {
      if (mutation.isPending) return false;
      await mutation.mutateAsync(run);
      return true;
    },
    [mutation],
  );
  const error: CommandError | null = mutation.error ? toCommandError(mutation.error) : null;
  return { mutateAsync, pending: mutation.isPending, error, reset: mutation.reset };
}
