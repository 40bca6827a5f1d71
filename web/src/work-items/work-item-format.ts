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

export function relationKey(relation: RelationRefDto): string {
  return `${relation.sourceId}:${relation.sourceRevision}:${relation.relationIndex}`;
}
