import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useId, useLayoutEffect, useRef, useState } from "react";
import { errorText } from "../api/command-error";
import { QueryKeys } from "../data/query-keys";
import { useLocale } from "../i18n/locale-store";
import { lazyText, resolveText, translate, type LazyText } from "../i18n/text";
import { accountQuery } from "../data/account-queries";
import { usePipelineFilterStore } from "../stores/pipeline-filter-store";
import { useWorkspaceStore } from "../stores/workspace-store";
import { Button } from "../ui/button";
import { RefreshButton } from "../ui/refresh-button";
import { Skeleton } from "../ui/skeleton";
import { FilterTabsList, FilterTabsTrigger, Tabs } from "../ui/tabs";
import { workspaceIdentity } from "./pipeline-format";
import { pipelineOverviewQuery, useRequeueBuild } from "../data/pipeline-queries";
import type { Pipeline } from "../api/pipeline-types";
import { PipelineCard } from "./PipelineCard";
import { PipelineGrid } from "./PipelineGrid";
import { PipelineRunHistory } from "./PipelineRunHistory";

export function PipelinesView() {
  useLocale();
  const org = useWorkspaceStore((s) => s.org);
  const project = useWorkspaceStore((s) => s.project);
  const account = useQuery(accountQuery);
  if (!org || !project)
    return <p className="text-sm text-subtle-foreground">{translate("common.message.chooseAnOrganizationAndProject")}</p>;
  if (account.isPending) return <Skeleton className="h-32" aria-label={translate("common.message.loadingPipelines")} />;
  if (!account.data)
    return (
      <p role="alert" className="text-sm">
        {translate("common.message.unableToIdentifyTheSignedInAccount")}
      </p>
    );
  const identity = workspaceIdentity(account.data.id, org, project);
  return <PipelinesViewBody key={identity} accountId={account.data.id} org={org} project={project} identity={identity} />;
}

// A window that comes back to the front refreshes what it shows.
function useWindowFocusRefresh(accountId: string, org: string, project: string) {
  const client = useQueryClient();
  useEffect(() => {
    const onFocus = () => {
      void client.invalidateQueries({ queryKey: QueryKeys.pipelineOverview(accountId, org, project), exact: true, refetchType: "active" });
      void client.invalidateQueries({ queryKey: QueryKeys.pipelineRunsScope(org, project), refetchType: "active" });
      void client.invalidateQueries({ queryKey: QueryKeys.buildTimelineScope(org, project), refetchType: "active" });
    };
    window.addEventListener("focus", onFocus);
    return () => window.removeEventListener("focus", onFocus);
  }, [client, accountId, org, project]);
}

interface BodyProps {
  accountId: string;
  org: string;
  project: string;
  identity: string;
}

function PipelinesViewBody({ accountId, org, project, identity }: BodyProps) {
  const setWorkspace = usePipelineFilterStore((s) => s.setWorkspace);
  useLayoutEffect(() => setWorkspace(identity), [setWorkspace, identity]);
  const storeKey = usePipelineFilterStore((s) => s.workspaceKey);
  const storedSelection = usePipelineFilterStore((s) => s.selectedPipelineId);
  const selectPipeline = usePipelineFilterStore((s) => s.selectPipeline);
  const selectedId = storeKey === identity ? storedSelection : null;
  useWindowFocusRefresh(accountId, org, project);

  const overview = useQuery(pipelineOverviewQuery(accountId, org, project, selectedId !== null));
  const [notice, setNotice] = useState<LazyText | null>(null);
  const [refreshing, setRefreshing] = useState(false);
  const refocusId = useRef<number | null>(null);
  const selected = selectedId === null ? undefined : overview.data?.find((pipeline) => pipeline.id === selectedId);

  useEffect(() => {
    if (overview.isSuccess && selectedId !== null && !selected) {
      selectPipeline(null);
      setNotice(lazyText("common.message.pipelineNotFound"));
    }
  }, [overview.isSuccess, selectedId, selected, selectPipeline]);

  useEffect(() => {
    if (selectedId !== null || refocusId.current === null) return;
    document.querySelector<HTMLElement>(`[data-pipeline-detail="${refocusId.current}"]`)?.focus();
    refocusId.current = null;
  }, [selectedId]);

  const refresh = () => {
    if (refreshing) return;
    setRefreshing(true);
    void overview.refetch().finally(() => setRefreshing(false));
  };
  const onSelect = (id: number) => {
    setNotice(null);
    selectPipeline(id);
  };

  let content;
  if (overview.isPending) {
    content = (
      <div className="grid gap-3 sm:grid-cols-2">
        {[0, 1, 2, 3].map((card) => (
          <Skeleton key={card} className="h-40" aria-label={translate("common.message.loadingPipelines")} />
        ))}
      </div>
    );
  } else if (overview.isError && !overview.data) {
    content = (
      <div role="alert" className="flex flex-col items-start gap-2 text-sm">
        <p>{errorText(overview.error)}</p>
        <Button variant="outline" size="sm" onClick={() => void overview.refetch()}>
          {translate("common.message.retry")}
        </Button>
      </div>
    );
  } else {
    content = (
      <>
        {overview.isError && (
          <div role="alert" className="flex items-center gap-2 text-sm">
            <span>{`${translate("common.message.refreshFailed")} ${errorText(overview.error)}`}</span>
            <Button variant="outline" size="sm" onClick={() => void overview.refetch()}>
              {translate("common.message.retry")}
            </Button>
          </div>
        )}
        {selected ? (
          <PipelineRunHistory
            accountId={accountId}
            org={org}
            project={project}
            pipeline={selected}
            onBack={() => {
              refocusId.current = selected.id;
              selectPipeline(null);
            }}
          />
        ) : (
          <PipelineOverview
            accountId={accountId}
            org={org}
            project={project}
            identity={identity}
            pipelines={overview.data ?? []}
            onSelect={onSelect}
            onRefresh={refresh}
            refreshing={refreshing}
          />
        )}
      </>
    );
  }
  return (
    <div className="flex flex-col gap-4">
      {notice && <p role="status" className="text-sm text-muted-foreground">{resolveText(notice)}</p>}
      {content}
    </div>
  );
}

interface OverviewProps {
  accountId: string;
  org: string;
  project: string;
  identity: string;
  pipelines: Pipeline[];
  onSelect(id: number): void;
  onRefresh(): void;
  refreshing: boolean;
}

const collator = new Intl.Collator();

function PipelineOverview({ accountId, org, project, identity, pipelines, onSelect, onRefresh, refreshing }: OverviewProps) {
  const pinned = usePipelineFilterStore((s) => s.pinned);
  const pinnedOnly = usePipelineFilterStore((s) => s.pinnedOnly);
  const setPinnedOnly = usePipelineFilterStore((s) => s.setPinnedOnly);
  const requeue = useRequeueBuild(accountId, org, project, identity);
  const isPinned = (pipeline: Pipeline) => pinned.includes(pipeline.id);
  const shown = pipelines
    .filter((pipeline) => !pinnedOnly || isPinned(pipeline))
    .sort((a, b) => Number(isPinned(b)) - Number(isPinned(a)) || collator.compare(a.name, b.name) || a.id - b.id);
  const pinnedCount = pipelines.filter(isPinned).length;
  // The tabs filter what follows them; they have no panel of their own.
  const shownId = useId();
  const favorites = translate("pipeline.filterFavorites");
  const all = translate("pipeline.filterAll");
  return (
    <div className="flex flex-col gap-3">
      <div className="flex items-center gap-2">
        <Tabs value={pinnedOnly ? "favorites" : "all"} onValueChange={(value) => setPinnedOnly(value === "favorites")}>
          <FilterTabsList aria-label={translate("pipeline.filterLabel")}>
            <FilterTabsTrigger value="favorites" aria-controls={shownId} count={pinnedCount} countLabel={translate("common.message.valueValue", { p0: favorites, p1: pinnedCount })}>
              {favorites}
            </FilterTabsTrigger>
            <FilterTabsTrigger value="all" aria-controls={shownId} count={pipelines.length} countLabel={translate("common.message.valueValue", { p0: all, p1: pipelines.length })}>
              {all}
            </FilterTabsTrigger>
          </FilterTabsList>
        </Tabs>
        <RefreshButton className="ml-auto" label={translate("pipeline.refreshList")} visibleLabel={translate("common.message.refresh")} refreshing={refreshing} onClick={onRefresh} />
      </div>
      <div id={shownId} className="contents">
        {pipelines.length === 0 ? (
          <p className="text-sm text-muted-foreground">{translate("common.message.noPipelinesConfiguredInThisProject")}</p>
        ) : shown.length === 0 ? (
          <div className="flex items-center gap-2 text-sm text-muted-foreground">
            <span>{translate("common.message.noPinnedPipelines")}</span>
            <Button variant="outline" size="sm" onClick={() => setPinnedOnly(false)}>
              {translate("common.message.clearFilter")}
            </Button>
          </div>
        ) : (
          <PipelineGrid
            items={shown}
            itemKey={(pipeline) => pipeline.id}
            renderItem={(pipeline) => (
              <PipelineCard
                key={pipeline.id}
                org={org}
                project={project}
                pipeline={pipeline}
                onSelect={onSelect}
                onRequeue={requeue.mutate}
                pending={requeue.isPending(pipeline.id)}
                error={requeue.errorFor(pipeline.id)}
              />
            )}
          />
        )}
      </div>
    </div>
  );
}
