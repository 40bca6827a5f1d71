import { useQueryClient } from "@tanstack/react-query";
import { useEffect, useRef } from "react";
import { onBuildStatusChanged, onOpenPullRequest, onPrCountChanged, subscribeWhileMounted } from "../data/events";
import { QueryKeys } from "../data/query-keys";
import { useNavigationStore } from "../stores/navigation-store";
import type { ShellWorkspace } from "../data/shell-workspace";

export function useShellEvents(workspace: ShellWorkspace): void {
  const client = useQueryClient();
  // Subscribed once; the handlers read the workspace of the moment the event arrives.
  const latest = useRef(workspace);
  latest.current = workspace;

  useEffect(() => {
    const stops = [
      subscribeWhileMounted(() =>
        onPrCountChanged(() => {
          const { accountId, org, project } = latest.current;
          if (accountId === null || org === null || project === null) return;
          void client.invalidateQueries({ queryKey: QueryKeys.badgeCountFor(accountId, org, project), exact: true });
          void client.invalidateQueries({ queryKey: QueryKeys.prSidebarSummary(accountId, org, project), exact: true });
        }),
      ),
      subscribeWhileMounted(() =>
        onBuildStatusChanged((build) => {
          const { ready, accountId, org, project } = latest.current;
          if (!ready || accountId === null || org === null || project === null) return;
          void client.invalidateQueries({ queryKey: QueryKeys.pipelineOverview(accountId, org, project) });
          void client.invalidateQueries({ queryKey: QueryKeys.pipelineRuns(org, project, build.pipelineId), exact: true });
          void client.invalidateQueries({ queryKey: QueryKeys.buildTimeline(org, project, build.id), exact: true });
          void client.invalidateQueries({ queryKey: QueryKeys.prCompletionReadinessRoot, refetchType: "active" });
        }),
      ),
      subscribeWhileMounted(() => onOpenPullRequest((pr) => useNavigationStore.getState().openPr(pr))),
    ];
    return () => stops.forEach((stop) => stop());
  }, [client]);
}
