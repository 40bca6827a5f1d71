import { formatDateTime } from "../i18n/formatters";
import { pluralText, translate } from "../i18n/text";
import type { RelationRefDto, WorkItemSummaryDto } from "../api/work-item-types";

const HEX_COLOR = /^#[0-9a-fA-F]{6}$/;

const TYPE_COLORS: Readonly<Record<string, string>> = { Bug: "#e87979", Task: "#f6c760", "User Story": "#c4b5fd" };
const CATEGORY_COLORS: Readonly<Record<string, string>> = {
  proposed: "#f6c760",
  inprogress: "#6ee7b7",
  resolved: "#60a5fa",
  completed: "#94a3b8",
  removed: "#fda4af",
  unknown: "#94a3b8",
};

export function workItemColors(item: Pick<WorkItemSummaryDto, "typeColor" | "workItemType" | "stateColor" | "stateCategory">) {
  const type = HEX_COLOR.test(item.typeColor) ? item.typeColor : (TYPE_COLORS[item.workItemType] ?? "#94a3b8");
  const category = item.stateCategory.replace(/[_\s-]/g, "").toLowerCase();
  const state = HEX_COLOR.test(item.stateColor) ? item.stateColor : (CATEGORY_COLORS[category] ?? CATEGORY_COLORS.unknown);
  return { type, state };
}

export type SeverityLevel = "critical" | "high" | "medium" | "low" | null;

export function severityLevel(text: string | null | undefined): SeverityLevel {
  const value = (text ?? "").trim().toLowerCase();
  if (/^1\b/.test(value) || value.includes("critical")) return "critical";
  if (/^2\b/.test(value) || value.includes("high")) return "high";
  if (/^3\b/.test(value) || value.includes("medium")) return "medium";
  if (/^4\b/.test(value) || value.includes("low")) return "low";
  return null;
}

export function matchesWorkItemFilters(
  item: Pick<WorkItemSummaryDto, "id" | "title" | "workItemType" | "state">,
  search: string,
  type: string | null,
  state: string | null,
): boolean {
  if (type !== null && item.workItemType !== type) return false;
  if (state !== null && item.state !== state) return false;
  const needle = search.trim().toLowerCase().replace(/^#/, "");
  return needle === "" || `${item.id} ${item.title}`.toLowerCase().includes(needle);
}

// The service dates what has no end yet (a work item's current revision) in year 9999.
export function isOpenEndedDate(value: string): boolean {
  const year = Number.parseInt(value.slice(0, 4), 10);
  return Number.isFinite(year) && year >= 9999;
}

// Whole minutes, hours and days in the catalog's plural forms, then the date. The catalog's own
// texts, never the platform's relative wording ("yesterday"), so each count reads the same in
// both languages. A time that does not read shows as "-", like every other date.
export function formatChangedAgo(value: string, now: number = Date.now()): string {
  const time = Date.parse(value);
  if (!Number.isFinite(time)) return "-";
  const minutes = Math.max(0, Math.floor((now - time) / 60_000));
  if (minutes < 1) return translate("workItems.justNow");
  if (minutes < 60) return pluralText("workItems.minutesAgo", minutes);
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return pluralText("workItems.hoursAgo", hours);
  const days = Math.floor(hours / 24);
  if (days < 30) return pluralText("workItems.daysAgo", days);
  return formatDateTime(time);
}

export function relationKey(relation: RelationRefDto): string {
  return `${relation.sourceId}:${relation.sourceRevision}:${relation.relationIndex}`;
}
