import { formatDateTime } from "../i18n/formatters";
import { pluralText, translate } from "../i18n/text";
import type { BuildResult, BuildStatus, QueueStatus, Run } from "../api/pipeline-types";
import type { BadgeVariant } from "../ui/badge";

// A completed run shows its result; one without a result reads as queued.
export function displayState(run: Run): DisplayState {
  if (run.status !== "completed") return run.status;
  return run.result ?? "not_started";
}

const BADGES: Record<DisplayState, { key: string; variant: DisplayBadge["variant"]; spinner: boolean }> = {
  not_started: { key: "common.message.queued", variant: "outline", spinner: false },
  in_progress: { key: "common.message.running", variant: "running", spinner: true },
  succeeded: { key: "common.message.succeeded", variant: "success", spinner: false },
  failed: { key: "common.message.failed", variant: "failure", spinner: false },
  canceled: { key: "common.message.canceled", variant: "default", spinner: false },
  partially_succeeded: { key: "common.message.partiallySucceeded", variant: "running", spinner: false },
  canceling: { key: "common.message.canceling", variant: "running", spinner: true },
};

export function displayBadge(run: Run): DisplayBadge {
  const row = BADGES[displayState(run)];
  return { label: translate(row.key), variant: row.variant, spinner: row.spinner };
}

const QUEUE_NOTES: Record<Exclude<QueueStatus, "enabled">, string> = {
  paused: "common.message.queuePaused",
  disabled: "common.message.queueDisabled",
  unknown: "common.message.checkQueueStatus",
};

export function queueNote(status: QueueStatus): string | null {
  return status === "enabled" ? null : translate(QUEUE_NOTES[status]);
}

function parsed(text: string): number | null {
  const time = Date.parse(text);
  return Number.isNaN(time) ? null : time;
}

export function formatStartedAt(startedAt: string | null): string {
  if (!startedAt) return translate("common.message.notStarted");
  const time = parsed(startedAt);
  // The one date format of the language, as every other view shows dates.
  return time === null ? "-" : formatDateTime(time);
}

export function formatRunDuration(startedAt: string | null, finishedAt: string | null, now: number): string {
  if (!startedAt) return "-";
  const start = parsed(startedAt);
  const end = finishedAt ? parsed(finishedAt) : now;
  if (start === null || end === null) return "-";
  const s = Math.max(0, Math.floor((end - start) / 1000));
  const m = Math.floor(s / 60);
  if (m === 0) return translate("common.message.valueS", { p0: s });
  const h = Math.floor(m / 60);
  if (h === 0) return translate("common.message.valueMValueS", { p0: m, p1: s % 60 });
  const d = Math.floor(h / 24);
  if (d === 0) return translate("common.message.valueHValueMValueS", { p0: h, p1: m % 60, p2: s % 60 });
  return translate("common.message.valueDValueHValueM", { p0: d, p1: h % 24, p2: m % 60 });
}

// The notes' catalog texts begin with their own "·" separator.
export function logPreviewCaption(lineCount: number, truncated: boolean, redacted: boolean): string {
  const notes = [truncated && "common.message.partialPreview", redacted && "common.message.credentialRedactionApplied"];
  return [pluralText("common.message.lastLines", lineCount), ...notes.filter((key) => key !== false).map((key) => translate(key))].join(" ");
}

// The JSON of [account id or null, organisation, project]: pins and mutations are per workspace.
export function workspaceIdentity(accountId: string | null, org: string, project: string): string {
  return JSON.stringify([accountId, org, project]);
}

export type DisplayState = Exclude<BuildStatus, "completed"> | BuildResult;

export interface DisplayBadge {
  label: string;
  variant: BadgeVariant;
  spinner: boolean;
}
