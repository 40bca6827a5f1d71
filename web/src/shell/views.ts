import { lazy, type ComponentType } from "react";
import { PullRequestListView } from "../pull-requests/PullRequestListView";
import { RepositorySidebarSection } from "../repositories/RepositorySidebarSection";
import type { ViewId } from "../stores/navigation-store";

// Each view is imported and registered here once it is built; the navigation and the header
// offer only registered views, so the shell never shows an empty one.
export interface ShellViews {
  // Stays mounted (hidden outside its view) so its tabs, scroll position and open PR survive.
  pullRequests: ComponentType | null;
  // Drawn in the expanded sidebar in place of the compact "Repositories" entry.
  repositorySidebarSection: ComponentType | null;
  others: Partial<Record<Exclude<ViewId, "pr">, ComponentType>>;
}

// The list and the sidebar are what every start shows; the other views' code is read, and its
// script compiled, only when one is first opened.
export const shellViews: ShellViews = {
  pullRequests: PullRequestListView,
  repositorySidebarSection: RepositorySidebarSection,
  others: {
    "pr-create": lazy(() => import("../pr-creation/PrCreationPage").then((m) => ({ default: m.PrCreationPage }))),
    pipeline: lazy(() => import("../pipelines/PipelinesView").then((m) => ({ default: m.PipelinesView }))),
    "work-items": lazy(() => import("../work-items/WorkItemsView").then((m) => ({ default: m.WorkItemsView }))),
    repositories: lazy(() => import("../repositories/RepositoriesPage").then((m) => ({ default: m.RepositoriesPage }))),
    settings: lazy(() => import("../settings/SettingsPage").then((m) => ({ default: m.SettingsPage }))),
  },
};

export function isViewBuilt(view: ViewId): boolean {
  return view === "pr" ? shellViews.pullRequests !== null : shellViews.others[view] !== undefined;
}
