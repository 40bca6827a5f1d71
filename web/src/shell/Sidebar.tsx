import { useQuery } from "@tanstack/react-query";
import { Briefcase, FolderGit2, GitPullRequest, Rocket, Settings, type LucideIcon } from "lucide-react";
import { useLocale } from "../i18n/locale-store";
import { translate } from "../i18n/text";
import { pipelineOverviewQuery } from "../data/pipeline-queries";
import { prSidebarSummaryQuery, useAfterFirstListReads, useFirstListReadsOut } from "../data/pr-list-queries";
import { navigateTo } from "../stores/navigate";
import { useNavigationStore, type ViewId } from "../stores/navigation-store";
import { SidebarNavItem, type SidebarIndicator } from "../ui/sidebar-nav-item";
import { CacheCard } from "./CacheCard";
import { prActivityIndicator } from "./pr-activity";
import { runningPipelinesIndicator } from "./running-pipelines";
import type { ShellWorkspace } from "../data/shell-workspace";
import { isViewBuilt, shellViews } from "./views";
import { cn } from "../ui/cn";

interface SidebarProps {
  collapsed: boolean;
  workspace: ShellWorkspace;
  handedOver: string | null;
}

// Each new summary refreshes the workspace's lists: asked while their first reads are still out,
// it would read all three again beside them, and the first list would wait for both.
function usePrActivity(workspace: ShellWorkspace, handedOver: string | null, wanted: boolean): SidebarIndicator {
  const listsOut = useFirstListReadsOut(workspace);
  const activity = useQuery(prSidebarSummaryQuery(workspace, wanted && workspace.ready && handedOver === workspace.key && !listsOut));
  return prActivityIndicator({
    summary: activity.data ?? undefined,
    pending: activity.isPending,
    error: activity.isError,
    lastCheckedAt: activity.dataUpdatedAt,
  });
}

// The same overview query as the pipelines view, polled while the workspace is ready. Only a
// mark on the sidebar: asked beside the lists' first reads, its answer would come in while a
// long list is being read and drawn, and hold the list's first cards back.
function useRunningPipelines(workspace: ShellWorkspace, wanted: boolean): SidebarIndicator | undefined {
  const { ready, accountId, org, project } = workspace;
  const listsIn = useAfterFirstListReads(workspace);
  const overview = useQuery({ ...pipelineOverviewQuery(accountId, org ?? "", project ?? "", false), enabled: wanted && ready && !!org && !!project && listsIn });
  return runningPipelinesIndicator({ pipelines: overview.data, error: overview.isError, lastCheckedAt: overview.dataUpdatedAt });
}

const TOP: { view: ViewId; label: string; icon: LucideIcon }[] = [
  { view: "pr", label: "Pull Requests", icon: GitPullRequest },
  { view: "work-items", label: "Work Items", icon: Briefcase },
  { view: "pipeline", label: "Pipelines", icon: Rocket },
];

export function Sidebar({ collapsed, workspace, handedOver }: SidebarProps) {
  useLocale();
  const view = useNavigationStore((s) => s.view);
  const prIndicator = usePrActivity(workspace, handedOver, isViewBuilt("pr"));
  const pipelineIndicator = useRunningPipelines(workspace, isViewBuilt("pipeline"));
  const RepositorySection = shellViews.repositorySidebarSection;
  // While a creation's outcome is unresolved, nothing may lead away from it.
  const creationLocked = useNavigationStore((s) => s.prCreationLocked && s.view === "pr-create");

  return (
    <nav id="workspace-sidebar" inert={creationLocked} className={cn("@container flex h-full flex-col gap-3 border-r border-border/80 p-3", creationLocked && "opacity-60")}>
      <div className="flex flex-col gap-1">
        {TOP.filter((entry) => isViewBuilt(entry.view)).map((entry) => (
          <SidebarNavItem
            key={entry.view}
            icon={entry.icon}
            label={entry.label}
            active={view === entry.view}
            compact={collapsed}
            indicator={entry.view === "pr" ? prIndicator : entry.view === "pipeline" ? pipelineIndicator : undefined}
            onClick={() => navigateTo(entry.view)}
          />
        ))}
      </div>
      <div className="min-h-0 flex-1">
        {isViewBuilt("repositories") &&
          (collapsed || !RepositorySection ? (
            <SidebarNavItem
              icon={FolderGit2}
              label="Repositories"
              active={view === "repositories"}
              compact={collapsed}
              onClick={() => navigateTo("repositories")}
            />
          ) : (
            <RepositorySection />
          ))}
      </div>
      <div className="flex flex-col gap-2">
        {!collapsed && <CacheCard />}
        {isViewBuilt("settings") && (
          <SidebarNavItem
            icon={Settings}
            label={translate("common.message.settings")}
            active={view === "settings"}
            compact={collapsed}
            onClick={() => useNavigationStore.getState().setView("settings")}
          />
        )}
      </div>
    </nav>
  );
}
