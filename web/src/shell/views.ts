import type { ComponentType } from "react";
import { PipelinesView } from "../pipelines/PipelinesView";
import { PrCreationPage } from "../pr-creation/PrCreationPage";
import { PullRequestListView } from "../pull-requests/PullRequestListView";
import { RepositoriesPage } from "../repositories/RepositoriesPage";
import { RepositorySidebarSection } from "../repositories/RepositorySidebarSection";
import { SettingsPage } from "../settings/SettingsPage";
import type { ViewId } from "../stores/navigation-store";
import { WorkItemsView } from "../work-items/WorkItemsView";

// Each view is imported and registered here once it is built; the navigation and the header
// offer only registered views, so the shell never shows an empty one.
export interface ShellViews {
  // Stays mounted (hidden outside its view) so its tabs, scroll position and open PR survive.
  pullRequests: ComponentType | null;
  // Drawn in the expanded sidebar in place of the compact "Repositories" entry.
  repositorySidebarSection: ComponentType | null;
  others: Partial<Record<Exclude<ViewId, "pr">, ComponentType>>;
}

export const shellViews: ShellViews = {
  pullRequests: PullRequestListView,
  repositorySidebarSection: RepositorySidebarSection,
  others: { "pr-create": PrCreationPage, pipeline: PipelinesView, "work-items": WorkItemsView, repositories: RepositoriesPage, settings: SettingsPage },
};

export function isViewBuilt(view: ViewId): boolean {
  return view === "pr" ? shellViews.pullRequests !== null : shellViews.others[view] !== undefined;
}
