import { useQueryClient, type QueryClient } from "@tanstack/react-query";
import { useEffect, useRef, useState, useSyncExternalStore } from "react";
import { ApiClient } from "../../api/client";
import { QueryKeys } from "../../data/query-keys";
import { useNavigationStore } from "../../stores/navigation-store";
import { useWorkspaceStore } from "../../stores/workspace-store";
import { PR_FILTER_TABS } from "../../ui/pr-format";
import { refreshPrList, type PrListSource } from "../../data/pr-list-reads";
import { BatchApprovalController, type BatchContext, type BatchItem, type BatchItemDto, type BatchSessionDto } from "./batch-controller";

function liveContext(): BatchContext {
  const workspace = useWorkspaceStore.getState();
  const navigation = useNavigationStore.getState();
  return {
    accountId: workspace.accountId,
    org: workspace.org,
    project: workspace.project,
    tab: navigation.prTab,
    repositoryId: navigation.prRepository?.repoId ?? null,
    generation: navigation.prGeneration,
  };
}

const sameContext = (a: BatchContext, b: BatchContext) =>
  a.tab === b.tab && a.repositoryId === b.repositoryId && a.generation === b.generation;

const settled = (item: BatchItem) => item.status === "approved" || item.status === "alreadyApproved";

// After a run: the lists, the approved details and the badges are read again; results stay as they are.
async function refreshAfterBatch(client: QueryClient, source: PrListSource, items: readonly BatchItem[], context: BatchContext) {
  const current = () => JSON.stringify(liveContext()) === JSON.stringify(context);
  const org = context.org!;
  const project = context.project!;
  void client.invalidateQueries({ queryKey: QueryKeys.repositoryPrRoot, refetchType: "none" });
  if (context.repositoryId !== null) void client.invalidateQueries({ queryKey: QueryKeys.prListRoot, refetchType: "none" });
  await client.cancelQueries({ queryKey: [...QueryKeys.prListRoot, org, project] });
  for (const item of items.filter(settled)) {
    const queryKey = QueryKeys.prDetail(org, item.repoId, item.prId);
    await client.cancelQueries({ queryKey, exact: true });
    client.removeQueries({ queryKey, exact: true });
  }
  let ok = true;
  try {
    await client.invalidateQueries({ queryKey: QueryKeys.badgeCount });
    await client.invalidateQueries({ queryKey: QueryKeys.prSidebarSummaryRoot });
    for (const { filter } of PR_FILTER_TABS) await refreshPrList(client, source, filter, current);
    for (const item of items.filter(settled)) {
      const detail = await ApiClient.getPullRequestFresh(org, item.repoId, item.prId);
      if (current()) client.setQueryData(QueryKeys.prDetail(org, item.repoId, item.prId), detail);
    }
  } catch {
    ok = false;
  }
  return ok;
}

export function useBatchApproval(source: PrListSource) {
  const client = useQueryClient();
  const sourceRef = useRef(source);
  sourceRef.current = source;
  const [controller] = useState(
    () =>
      new BatchApprovalController({
        api: {
          prepare: (accountId, org, project, targets) => ApiClient.preparePrBatchApproval(accountId, org, project, targets) as Promise<BatchSessionDto>,
          approve: (sessionId, repoId, prId) => ApiClient.approvePrBatchItem(sessionId, repoId, prId) as Promise<BatchItemDto>,
          inspect: (sessionId, repoId, prId) => ApiClient.inspectPrBatchItem(sessionId, repoId, prId) as Promise<BatchItemDto>,
          close: (sessionId) => ApiClient.closePrBatchApproval(sessionId),
        },
        context: liveContext,
        refreshCaches: (items, context) => refreshAfterBatch(client, sourceRef.current, items, context),
        markStale: () => {
          void client.invalidateQueries({ queryKey: QueryKeys.prListRoot, refetchType: "none" });
          void client.invalidateQueries({ queryKey: QueryKeys.repositoryPrRoot, refetchType: "none" });
        },
      }),
  );
  const state = useSyncExternalStore(controller.subscribe, controller.getState);

  const tab = useNavigationStore((s) => s.prTab);
  const repositoryId = useNavigationStore((s) => s.prRepository?.repoId ?? null);
  const generation = useNavigationStore((s) => s.prGeneration);
  const seen = useRef<BatchContext | null>(null);
  useEffect(() => {
    const now = liveContext();
    if (seen.current !== null && !sameContext(seen.current, now)) controller.contextChanged();
    seen.current = now;
  }, [controller, tab, repositoryId, generation]);
  useEffect(() => () => controller.unmount(), [controller]);

  return { controller, state };
}
