import type { BadgeVariant } from "../ui/badge";
import type { PrBuildStatus, PrListFilter, PrListItemDto } from "../api/types";
import { formatDateTime } from "../i18n/formatters";
import { translate } from "../i18n/text";

export interface PrFilterTab {
  filter: PrListFilter;
  label: string;
  empty: string;
}

// Also the order the tabs are drawn in and the order refresh failures are reported in.
export const PR_FILTER_TABS: readonly PrFilterTab[] = [
  { filter: "assigned_to_me", label: "common.message.assignedToMe", empty: "common.message.noReviewsRequested" },
  { filter: "created_by_me", label: "common.message.createdByMe", empty: "common.message.noPrsCreatedByYou" },
  { filter: "all_active", label: "common.message.allActive", empty: "common.message.noActivePrs" },
];

export const BUILD_BADGES: Readonly<Record<PrBuildStatus, { variant: BadgeVariant; label: string }>> = {
  succeeded: { variant: "success", label: "common.message.buildSucceeded" },
  failed: { variant: "failure", label: "common.message.buildFailed" },
  in_progress: { variant: "running", label: "common.message.buildRunning" },
  none: { variant: "outline", label: "common.message.noBuild" },
};

export function buildBadge(status: string): { variant: BadgeVariant; label: string } {
  return BUILD_BADGES[status as PrBuildStatus] ?? BUILD_BADGES.none;
}

export function prKey(item: Pick<PrListItemDto, "repoId" | "id">): string {
  return `${item.repoId}:${item.id}`;
}

const MINUTE = 60_000;

function minutesSince(time: number, now: number): number {
  return Math.max(0, Math.floor((now - time) / MINUTE));
}

export function formatRelativeAge(text: string, now = Date.now()): string {
  const time = Date.parse(text);
  if (!Number.isFinite(time)) return "-";
  const minutes = minutesSince(time, now);
  if (minutes < 1) return translate("common.message.justNow");
  if (minutes < 60) return translate("common.message.valueMinutesAgo", { p0: minutes });
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return translate("common.message.valueHoursAgo", { p0: hours });
  const days = Math.floor(hours / 24);
  if (days < 30) return translate("common.message.valueDaysAgo", { p0: days });
  return translate("common.message.valueMonthsAgo", { p0: Math.floor(days / 30) });
}

// The whole line, so that no state reads as "Last refreshed Not refreshed yet".
export function formatLastRefreshed(updatedAt: number | string | null | undefined, now = Date.now()): string {
  const time = typeof updatedAt === "string" ? Date.parse(updatedAt) : (updatedAt ?? 0);
  if (!Number.isFinite(time) || time <= 0) return translate("common.message.notRefreshedYet");
  const minutes = minutesSince(time, now);
  if (minutes < 1) return translate("common.message.refreshedJustNow");
  const when = minutes < 60 ? translate("common.message.valueMinutesAgo", { p0: minutes }) : formatDateTime(time);
  return translate("common.message.lastRefreshedValue", { time: when });
}

export function authorInitials(name: string): string {
  const words = name.trim().split(/\s+/u).filter((word) => word !== "");
  if (words.length === 0) return "?";
  if (words.length === 1) return [...words[0]].slice(0, 2).join("").toUpperCase();
  return ([...words[0]][0] + [...words[words.length - 1]][0]).toUpperCase();
}

export function repositoryLabel(item: Pick<PrListItemDto, "repositoryName" | "repoId">): string {
  return item.repositoryName.trim() || item.repoId.trim() || translate("pr.unknownRepository");
}
