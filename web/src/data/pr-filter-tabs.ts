import type { PrListFilter } from "../api/types";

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
