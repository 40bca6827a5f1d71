import { useCallback, useEffect, useRef, useState } from "react";
import type { PrListFilter } from "../api/types";
import { formatDateTime } from "../i18n/formatters";
import { useLocale } from "../i18n/locale-store";
import { lazyText, resolveText, translate } from "../i18n/text";
import { useNavigationStore } from "../stores/navigation-store";
import { useWorkspaceStore } from "../stores/workspace-store";
import { Button } from "../ui/button";
import { CreatePrButton } from "../ui/create-pr-button";
import { RefreshButton } from "../ui/refresh-button";
import { FilterTabsList, FilterTabsTrigger, Tabs, TabsContent } from "../ui/tabs";
import { BatchConfirmDialog } from "./batch/BatchConfirmDialog";
import { BatchResultsPanel } from "./batch/BatchResultsPanel";
import { BatchSelectionToolbar } from "./batch/BatchSelectionToolbar";
import { pairId } from "./batch/batch-controller";
import { useBatchApproval } from "./batch/use-batch-approval";
import { PullRequestDetailView } from "./detail/PullRequestDetailView";
import { PullRequestList } from "./PullRequestList";
import { isPlainShortcut } from "../ui/plain-shortcut";
import { formatLastRefreshed } from "../i18n/relative-time";
import { PR_FILTER_TABS, prKey } from "../ui/pr-format";
import { markKey, usePrListMarks } from "../stores/pr-list-marks";
import { prListKey } from "../data/pr-list-reads";
import { tabView } from "./tab-view";
import { useAnnouncer } from "./use-announcer";
import { useDetailHandover } from "./use-detail-handover";
import { useDocumentVisible } from "./use-document-visible";
import { usePrListSource, usePrLists } from "./use-pr-lists";
import { useRefreshAllLists, type RefreshBanner } from "./use-refresh-all-lists";

interface ActiveItem {
  key: string | null;
  // Kept apart from the key so that the position survives when the item leaves the list.
  index: number;
}

export function PullRequestListView() {
  useLocale();
  const view = useNavigationStore((s) => s.view);
  const org = useWorkspaceStore((s) => s.org);
  const project = useWorkspaceStore((s) => s.project);
  if (view !== "pr") return null;
  if (!org || !project) {
    return (
      <p className="flex h-full items-center justify-center text-sm text-subtle-foreground">
        {translate("common.message.chooseAnOrganizationAndProjectToViewPrs")}
      </p>
    );
  }
  return <PullRequestLists org={org} project={project} />;
}

function PullRequestLists({ org, project }: { org: string; project: string }) {
  const accountId = useWorkspaceStore((s) => s.accountId);
  const tab = useNavigationStore((s) => s.prTab);
  const repository = useNavigationStore((s) => s.prRepository);
  const generation = useNavigationStore((s) => s.prGeneration);
  const selectedPr = useNavigationStore((s) => s.selectedPr);
  const open = selectedPr !== null;
  const visible = useDocumentVisible();
  const source = usePrListSource(org, project, repository);
  const queries = usePrLists(source, true, visible && !open);
  const marks = usePrListMarks((state) => state.marks);
  const tabs = queries.map((query, index) =>
    tabView(query, repository !== null, source.kind === "project" ? marks[markKey(prListKey(source, PR_FILTER_TABS[index].filter))] : undefined),
  );
  const currentIndex = Math.max(0, PR_FILTER_TABS.findIndex((t) => t.filter === tab));
  const current = tabs[currentIndex];

  const { announcement, announce } = useAnnouncer();
  const [banner, setBanner] = useState<RefreshBanner>(null);
  const [active, setActive] = useState<ActiveItem>({ key: null, index: 0 });
  const groupRef = useRef<HTMLDivElement>(null);

  // What is on screen, for work that must drop its answer once the screen moved on.
  const rendered = { accountId, org, project, generation, source, repository };
  const { refreshAllLists, spinning } = useRefreshAllLists({ rendered, announce, setBanner, visible, open });
  const handover = useDetailHandover({ source, announce, setBanner, refreshAllLists, open });
  const openRef = useRef(open);
  openRef.current = open;
  const batch = useBatchApproval(source);
  const batchPhase = batch.state.phase;
  // Opening a pull request ends what the batch was doing: a run stops, a confirmation is cancelled.
  const leaveBatch = () => {
    if (batchPhase === "running") batch.controller.stop();
    else if (batchPhase === "preparing" || batchPhase === "confirming") batch.controller.cancel();
  };
  const openItem = (item: (typeof items)[number]) => {
    leaveBatch();
    handover.openItem(item, tab, itemsRef.current);
  };
  const openItemRef = useRef(openItem);
  openItemRef.current = openItem;

  // A new navigation generation (tab change, repository filter, view change) starts afresh.
  useEffect(() => {
    setActive({ key: null, index: 0 });
    setBanner(null);
    announce(null);
    if (useNavigationStore.getState().prRepository !== null) groupRef.current?.focus();
  }, [generation, announce]);

  const items = current.items;
  useEffect(() => {
    setActive((previous) => {
      if (items.length === 0) return previous.key === null ? previous : { ...previous, key: null };
      const found = items.findIndex((item) => prKey(item) === previous.key);
      if (found >= 0) return found === previous.index ? previous : { key: previous.key, index: found };
      const index = Math.min(previous.index, items.length - 1);
      return { key: prKey(items[index]), index };
    });
  }, [items]);

  const itemsRef = useRef(items);
  itemsRef.current = items;
  const activePairs = items.filter((item) => item.status === "active").map((item) => ({ repoId: item.repoId, prId: item.id }));
  const activeKeys = activePairs.map(pairId).join("\n");
  useEffect(() => {
    batch.controller.listChanged(activePairs);
    // The pairs change exactly when their keys do.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [activeKeys, batch.controller]);
  useEffect(() => {
    if (batchPhase !== "selecting") return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || document.querySelector('[role="dialog"]')) return;
      batch.controller.reset();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [batchPhase, batch.controller]);
  // Leaving the selection or the results puts the focus back on the button that started them.
  const selectPrsRef = useRef<HTMLButtonElement>(null);
  const previousPhase = useRef(batchPhase);
  useEffect(() => {
    const left = previousPhase.current;
    previousPhase.current = batchPhase;
    if (batchPhase !== "idle" || (left !== "selecting" && left !== "finished")) return;
    if (document.activeElement === null || document.activeElement === document.body) selectPrsRef.current?.focus();
  }, [batchPhase]);
  const selectedIds = new Set(batch.state.selected.map(pairId));
  const selection =
    batchPhase === "selecting"
      ? {
          isSelected: (item: (typeof items)[number]) => selectedIds.has(pairId({ repoId: item.repoId, prId: item.id })),
          onToggle: (item: (typeof items)[number]) => batch.controller.toggle({ repoId: item.repoId, prId: item.id }),
        }
      : undefined;
  const activeRef = useRef(active);
  activeRef.current = active;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const key = event.key.toLowerCase();
      if (openRef.current || !["j", "k", "enter"].includes(key) || !isPlainShortcut(event, useNavigationStore.getState().paletteOpen)) return;
      const list = itemsRef.current;
      if (list.length === 0) return;
      if (key === "enter") {
        const item = list.find((candidate) => prKey(candidate) === activeRef.current.key);
        if (item) {
          event.preventDefault();
          openItemRef.current(item);
        }
        return;
      }
      event.preventDefault();
      const { key: activeKey, index } = activeRef.current;
      const at = list.findIndex((item) => prKey(item) === activeKey);
      const from = at >= 0 ? at : Math.min(index, list.length - 1);
      const next = Math.min(list.length - 1, Math.max(0, from + (key === "j" ? 1 : -1)));
      const item = list[next];
      const nextKey = prKey(item);
      setActive({ key: nextKey, index: next });
      announce(lazyText("common.message.prValueValueSelected", { p0: item.id, p1: item.title }), true);
      const card = [...document.querySelectorAll<HTMLElement>("[data-pr-key]")].find((el) => el.dataset.prKey === nextKey);
      card?.focus();
      card?.scrollIntoView?.({ block: "nearest" });
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [announce]);

  const focusItem = useCallback((key: string) => {
    const index = itemsRef.current.findIndex((item) => prKey(item) === key);
    if (index >= 0) setActive({ key, index });
  }, []);

  return (
    <>
      {selectedPr !== null && (
        <PullRequestDetailView
          key={handover.openSerial}
          prId={selectedPr.prId}
          repoId={selectedPr.repoId}
          project={selectedPr.project}
          onBack={handover.onBack}
          onApproved={handover.onApproved}
          onCompleted={handover.onCompleted}
          announcement={announcement}
          onAnnounce={announce}
        />
      )}
    <div hidden={open} className="flex flex-col gap-3">
      {repository !== null && (
        <div
          ref={groupRef}
          role="group"
          tabIndex={-1}
          aria-label={translate("repository.filter", { name: repository.name })}
          className="flex items-center gap-3 rounded-lg border border-border/80 px-3 py-2 text-sm outline-none"
        >
          <span className="min-w-0 flex-1 truncate">{translate("repository.filter", { name: repository.name })}</span>
          <Button variant="outline" size="sm" onClick={() => useNavigationStore.getState().clearRepositoryFilter()}>
            {translate("repository.clearFilter")}
          </Button>
        </div>
      )}

      <Tabs value={tab} onValueChange={(value) => useNavigationStore.getState().setPrTab(value as PrListFilter)}>
        <div tabIndex={-1} data-batch-toolbar className="flex flex-wrap items-center gap-3 outline-none">
          <FilterTabsList>
            {PR_FILTER_TABS.map(({ filter, label }, index) => {
              const state = tabs[index];
              const countLabel = translate("common.message.valueValue", { p0: translate(label), p1: state.count });
              const staleCount = translate("repository.staleCount");
              return (
                <FilterTabsTrigger
                  key={filter}
                  value={filter}
                  count={state.count}
                  countLabel={countLabel}
                  selected={filter === tab}
                  aria-label={state.stale ? `${countLabel} ${staleCount}` : countLabel}
                  suffix={
                    state.stale ? (
                      <span data-testid="pr-tab-stale" className="text-[10px] font-semibold text-warning-text">
                        {staleCount}
                      </span>
                    ) : undefined
                  }
                >
                  {translate(label)}
                </FilterTabsTrigger>
              );
            })}
          </FilterTabsList>
          <div className="ml-auto flex items-center gap-3">
            <span className="text-xs text-subtle-foreground">
              {formatLastRefreshed(current.updatedAt)}
            </span>
            <CreatePrButton origin={repository ? "repository_list" : "project_list"} repoId={repository?.repoId ?? null} />
            {batchPhase === "idle" && (
              <Button ref={selectPrsRef} variant="outline" size="sm" data-batch-toolbar disabled={!accountId} onClick={() => batch.controller.startSelecting()}>
                {translate("common.message.selectPrs")}
              </Button>
            )}
            <RefreshButton
              label={translate("common.message.refreshPrList")}
              visibleLabel={translate("common.message.refresh")}
              refreshing={spinning}
              disabled={queries[currentIndex].isFetching}
              onClick={() => void refreshAllLists("manual")}
            />
          </div>
        </div>

        {banner !== null && (
          <div
            role="alert"
            className="mt-3 flex items-center gap-3 rounded-lg border border-warning-tint/35 bg-warning-tint/10 px-3 py-2 text-sm text-warning-soft-foreground"
          >
            <span className="min-w-0 flex-1">
              {banner.kind === "failure"
                ? translate("common.message.couldNotRefreshPrsValue", { p0: banner.error.message })
                : translate(banner.key)}
            </span>
            <Button
              variant="outline"
              size="sm"
              onClick={() => {
                setBanner(null);
                void refreshAllLists("transition");
              }}
            >
              {translate("common.message.reloadList")}
            </Button>
          </div>
        )}

        {batch.state.error ? (
          <p role="alert" className="mt-3 text-sm text-destructive-text">
            {resolveText(batch.state.error)}
          </p>
        ) : null}
        {batch.state.warning ? (
          <p role="status" className="mt-3 text-sm text-warning-text">
            {resolveText(batch.state.warning)}
          </p>
        ) : null}
        {batchPhase === "selecting" && (
          <div className="mt-3">
            <BatchSelectionToolbar controller={batch.controller} state={batch.state} active={activePairs} />
          </div>
        )}
        <div className="mt-3 empty:hidden">
          <BatchResultsPanel controller={batch.controller} state={batch.state} />
        </div>
        <BatchConfirmDialog controller={batch.controller} state={batch.state} org={org} project={project} />

        {PR_FILTER_TABS.map(({ filter, label, empty }, index) => {
          const state = tabs[index];
          return (
            <TabsContent key={filter} value={filter} className="flex flex-col gap-2">
              {state.stale && (
                <p role="status" data-testid="pr-list-stale" className="text-xs font-medium text-warning-text-strong">
                  {translate("repository.stale", { time: formatDateTime(state.staleSince) })}
                </p>
              )}
              <PullRequestList
                label={translate(label)}
                items={state.items}
                loading={state.loading}
                errorText={state.errorText}
                emptyText={translate(empty)}
                showReviewRequest={filter === "all_active"}
                showRepository={repository === null}
                activeKey={active.key}
                onActiveKey={focusItem}
                onOpen={(item) => {
                  leaveBatch();
                  handover.openItem(item, filter, state.items);
                }}
                selection={filter === tab ? selection : undefined}
              />
            </TabsContent>
          );
        })}
      </Tabs>

      <div role="status" aria-live="polite" aria-atomic="true" data-testid="pr-list-announcement" className="sr-only">
        {resolveText(announcement)}
      </div>
      <p className="text-xs text-subtle-foreground">{translate("common.message.jKNavigateEnterDetails")}</p>
    </div>
    </>
  );
}
