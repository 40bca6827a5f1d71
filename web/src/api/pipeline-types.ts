export type BuildStatus = "not_started" | "in_progress" | "completed" | "canceling";
export type BuildResult = "succeeded" | "failed" | "canceled" | "partially_succeeded";
export type QueueStatus = "enabled" | "paused" | "disabled" | "unknown";

export interface Run {
  id: number;
  pipelineId: number;
  pipelineName: string;
  buildNumber: string;
  branch: string;
  status: BuildStatus;
  result: BuildResult | null;
  startedAt: string | null;
  finishedAt: string | null;
  canRequeue: boolean;
  webUrl: string;
}

export interface Pipeline {
  id: number;
  name: string;
  path: string;
  queueStatus: QueueStatus;
  webUrl: string;
  latestBuild: Run | null;
}

export type RecordKind = "stage" | "job" | "task";
export type RecordState = "pending" | "in_progress" | "completed";
export type RecordResult = "succeeded" | "succeeded_with_issues" | "failed" | "canceled" | "skipped" | "abandoned";

export interface TimelineRecord {
  id: string;
  parentId: string | null;
  kind: RecordKind;
  name: string;
  state: RecordState;
  result: RecordResult | null;
  order: number | null;
  startedAt: string | null;
  finishedAt: string | null;
  logAvailable: boolean;
}

export interface BuildTimeline {
  buildId: number;
  changedAt: string | null;
  records: TimelineRecord[];
}

export interface LogPreview {
  buildId: number;
  recordId: string;
  lines: string[];
  startLine: number;
  endLine: number;
  totalLineCount: number;
  truncated: boolean;
  redacted: boolean;
}
