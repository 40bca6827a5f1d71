import { lazy, Suspense, useCallback, useEffect, useId, useRef, useState } from "react";
import type { PrListFilter, PrListItemDto } from "../api/types";
import { prListKey } from "../data/pr-list-reads";
import { formatDateTime } from "../i18n/formatters";
import { useLocale } from "../i18n/locale-store";
import { resolveText, translate, type LazyText } from "../i18n/text";
import { useNavigationStore } from "../stores/navigation-store";
import { markKey, usePrListMarks } from "../stores/pr-list-marks";
import { useWorkspaceStore } from "../stores/workspace-store";
import { PR_FILTER_TABS } from "../ui/pr-format";
import { Tabs, tabId, tabPanelId } from "../ui/tabs";
import { BatchConfirmDialog } from "./batch/BatchConfirmDialog";
import { BatchResultsPanel } from "./batch/BatchResultsPanel";
import { BatchSelectionToolbar } from "./batch/BatchSelectionToolbar";
import { RefreshBannerLine, RepositoryFilterGroup } from "./ListNotices";
import { PrListToolbar } from "./PrListToolbar";
import { PullRequestList } from "./PullRequestList";
import { tabView } from "./tab-view";
import { useActiveItem } from "./use-active-item";
import { LiveRegion, useAnnouncement, useAnnouncer, type Announcements } from "./use-announcer";
import { useDetailHandover } from "./use-detail-handover";
import { useDocumentVisible } from "./use-document-visible";
import { useListBatch } from "./use-list-batch";
import { usePrListSource, usePrLists } from "./use-pr-lists";
import { useRefreshAllLists, type RefreshBanner } from "./use-refresh-all-lists";

// The detail, its diff and its threads are read when a pull request is first opened.
const PullRequestDetailView = lazy(() =>
  import("./detail/PullRequestDetailView").then((m) => ({ default: m.PullRequestDetailView })),
);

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

// The three tabs' lists with the open detail in their place; the parts live beside it.
function PullRequestLists({ org, project }: { org: string; project: string }) {
  const accountId = useWorkspaceStore((s) => s.accountId);
  const tab = useNavigationStore((s) => s.prTab);
  const tabsId = useId();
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
  const items = tabs[currentIndex].items;

  const { announcements, announce } = useAnnouncer();
  const [banner, setBanner] = useState<RefreshBanner>(null);
  const groupRef = useRef<HTMLDivElement>(null);

  // What is on screen, for work that must drop its answer once the screen moved on.
  const rendered = { accountId, org, project, generation, source, repository };
  const { refreshAllLists, spinning } = useRefreshAllLists({ rendered, announce, setBanner, visible, open });
  const revealKey = useRef<(key: string) => boolean>(() => false);
  const revealCard = useCallback((key: string) => revealKey.current(key), []);
  const handover = useDetailHandover({ source, announce, setBanner, refreshAllLists, open, revealCard });
  const { batch, activePairs, selectPrsRef, leave: leaveBatch, selection } = useListBatch(source, items);

  // Cards keep one open action for the whole list, whatever the tab was when they were drawn.
  const opening = useRef({ leaveBatch, openItem: handover.openItem, tabs, tab });
  useEffect(() => {
    opening.current = { leaveBatch, openItem: handover.openItem, tabs, tab };
  });
  const openFrom = useCallback((filter: PrListFilter, item: PrListItemDto) => {
    const now = opening.current;
    now.leaveBatch();
    now.openItem(item, filter, now.tabs[PR_FILTER_TABS.findIndex((t) => t.filter === filter)].items);
  }, []);
  const openers = useRef(new Map<PrListFilter, (item: PrListItemDto) => void>());
  const openerOf = (filter: PrListFilter) => {
    let opener = openers.current.get(filter);
    if (!opener) openers.current.set(filter, (opener = (item) => openFrom(filter, item)));
    return opener;
  };

  const reveal = useRef<(index: number, key: string) => void>(null);
  const { store: active, focusItem, revealKey: revealActiveKey } = useActiveItem({
    items,
    generation,
    open,
    onOpen: openerOf(tab),
    announce,
    reveal: (index, key) => reveal.current?.(index, key),
  });

  useEffect(() => {
    revealKey.current = revealActiveKey;
  });

  // A new navigation generation (tab change, repository filter, view change) starts afresh.
  useEffect(() => {
    setBanner(null);
    announce(null);
    if (useNavigationStore.getState().prRepository !== null) groupRef.current?.focus();
  }, [generation, announce]);

  return (
    <>
      {selectedPr !== null && (
        <Suspense fallback={null}>
          <OpenDetail
            key={handover.openSerial}
            pr={selectedPr}
            handover={handover}
            announcements={announcements}
            onAnnounce={announce}
          />
        </Suspense>
      )}
      <div hidden={open} className="flex flex-col gap-3">
        {repository !== null && <RepositoryFilterGroup name={repository.name} groupRef={groupRef} />}

        <Tabs value={tab} onValueChange={(value) => useNavigationStore.getState().setPrTab(value as PrListFilter)}>
          <PrListToolbar
            tabsId={tabsId}
            tab={tab}
            tabs={tabs}
            repository={repository}
            canSelect={!!accountId}
            showSelect={batch.state.phase === "idle"}
            selectRef={selectPrsRef}
            onSelect={() => batch.controller.startSelecting()}
            refreshing={spinning}
            refreshDisabled={queries[currentIndex].isFetching}
            onRefresh={() => void refreshAllLists("manual")}
          />

          {banner !== null && (
            <RefreshBannerLine
              banner={banner}
              onReload={() => {
                setBanner(null);
                void refreshAllLists("transition");
              }}
            />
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
          {batch.state.phase === "selecting" && (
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
              // A panel of its own rather than the tabs library's, whose panel sets its state from
              // a ref while the page commits its first frame: the list was drawn again inside
              // that frame, and every effect of the first drawing ran before it.
              <div
                key={filter}
                role="tabpanel"
                id={tabPanelId(tabsId, filter)}
                aria-labelledby={tabId(tabsId, filter)}
                hidden={filter !== tab}
                tabIndex={0}
                data-state={filter === tab ? "active" : "inactive"}
                className="mt-3 flex flex-col gap-2 outline-none"
              >
                {filter === tab && (
                  <>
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
                      active={active}
                      onActiveKey={focusItem}
                      onOpen={openerOf(filter)}
                      selection={selection}
                      revealRef={reveal}
                    />
                  </>
                )}
              </div>
            );
          })}
        </Tabs>

        <LiveRegion announcements={announcements} testId="pr-list-announcement" />
        <p className="text-xs text-subtle-foreground">{translate("common.message.jKNavigateEnterDetails")}</p>
      </div>
    </>
  );
}

// The detail in the list's place; only it follows the announcements while it is open.
function OpenDetail({
  pr,
  handover,
  announcements,
  onAnnounce,
}: {
  pr: { prId: number; repoId: string; project: string };
  handover: ReturnType<typeof useDetailHandover>;
  announcements: Announcements;
  onAnnounce: (text: LazyText) => void;
}) {
  const announcement = useAnnouncement(announcements);
  return (
    <PullRequestDetailView
      prId={pr.prId}
      repoId={pr.repoId}
      project={pr.project}
      onBack={handover.onBack}
      onApproved={handover.onApproved}
      onCompleted={handover.onCompleted}
      announcement={announcement}
      onAnnounce={onAnnounce}
    />
  );
}
