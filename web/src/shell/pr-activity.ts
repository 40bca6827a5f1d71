import type { PrSidebarSummaryDto } from "../api/types";
import { formatClock } from "../i18n/formatters";
import { translate } from "../i18n/text";
import type { SidebarIndicator } from "../ui/sidebar-nav-item";

const LABEL = "Pull Requests";
const m = (key: string, args?: Record<string, unknown>) => translate(`common.message.${key}`, args);

export function lastCheckedText(time: number | null | undefined): string {
  return time ? m("lastCheckedValue", { p0: formatClock(time) }) : m("lastCheckedTimeUnavailable");
}

export interface PrActivityInput {
  summary: PrSidebarSummaryDto | undefined;
  pending: boolean;
  error: boolean;
  lastCheckedAt: number;
}

// A failed refetch keeps the earlier numbers, faded, with the time of the answer they come from.
export function prActivityIndicator({ summary, pending, error, lastCheckedAt }: PrActivityInput): SidebarIndicator {
  if (!summary) {
    const text = error ? m("failedToCheckPrActivity") : pending ? m("checkingPrActivity") : m("prActivityNotCheckedYet");
    return {
      count: 0,
      displayCount: "0",
      variant: "default",
      attention: false,
      showBadge: false,
      accessibleLabel: `${LABEL}, ${text}`,
      tooltip: text,
      stale: false,
    };
  }
  const { totalActive, awaitingMyVote } = summary;
  const checked = lastCheckedText(lastCheckedAt);
  const awaiting = awaitingMyVote > 0;
  if (totalActive === 0) {
    const text = error
      ? m("0ActivePrsValueReviewsRequestedValue", { p0: awaitingMyVote, p1: checked })
      : awaiting
        ? m("0ActivePrsValueReviewsRequested", { p0: awaitingMyVote })
        : null;
    return {
      count: 0,
      displayCount: "0",
      variant: awaiting ? "attention" : "default",
      attention: awaiting,
      showBadge: awaiting,
      accessibleLabel: text ? `${LABEL}, ${text}` : LABEL,
      tooltip: text ?? m("noActivePrs"),
      stale: error,
      staleAt: lastCheckedAt,
    };
  }
  const text = m("valueActivePrsValueReviewsRequested", { p0: totalActive, p1: awaitingMyVote }) + (error ? `, ${checked}` : "");
  return {
    count: totalActive,
    displayCount: totalActive > 99 ? "99+" : String(totalActive),
    variant: awaiting ? "attention" : "default",
    attention: awaiting,
    showBadge: true,
    accessibleLabel: `${LABEL}, ${text}`,
    tooltip: text,
    stale: error,
    staleAt: lastCheckedAt,
  };
}
