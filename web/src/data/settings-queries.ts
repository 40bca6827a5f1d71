import { queryOptions } from "@tanstack/react-query";
import { ApiClient } from "../api/client";
import { QueryKeys } from "./query-keys";

export const settingsQuery = queryOptions({ queryKey: QueryKeys.settings, queryFn: () => ApiClient.getSettings() });

export function buildsQuery(org: string | null, project: string | null) {
  return queryOptions({
    queryKey: QueryKeys.builds(org ?? "", project ?? ""),
    queryFn: () => ApiClient.listBuilds(org!, project!) as Promise<{ pipelineId: number; pipelineName: string }[]>,
    enabled: org !== null && project !== null,
    retry: false,
  });
}

export interface WatchEntry {
  pipelineId: number;
  branchFilter: string | null;
  notifyOnSuccess: boolean;
  notifyOnFailure: boolean;
}

// One entry per pipeline, in the order of first appearance, named by its first build.
export function uniquePipelines(builds: readonly { pipelineId: number; pipelineName: string }[]): { id: number; name: string }[] {
  const seen = new Map<number, string>();
  for (const build of builds) if (!seen.has(build.pipelineId)) seen.set(build.pipelineId, build.pipelineName);
  return [...seen].map(([id, name]) => ({ id, name }));
}

export const POLL_INTERVAL_OPTIONS: { value: number | null; option: string; label: string }[] = [
  { value: null, option: "auto", label: "common.message.automaticAdaptive" },
  { value: 30, option: "30", label: "common.message.30Seconds" },
  { value: 60, option: "60", label: "common.message.1Minute" },
  { value: 300, option: "300", label: "common.message.5Minutes" },
];
