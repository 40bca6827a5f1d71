import { useQuery, useQueryClient } from "@tanstack/react-query";
import { insideTextField } from "../ui/plain-shortcut";
import { AlertOctagon, AlertTriangle, Briefcase, Diamond, ExternalLink, Info, Search } from "lucide-react";
import { useCallback, useEffect, useId, useMemo, useRef, useState } from "react";
import { ApiClient } from "../api/client";
import { errorText } from "../api/command-error";
import type { RepositoryScopeDto } from "../api/types";
import { QueryKeys } from "../data/query-keys";
import { useCurrentRepositoryScope } from "../data/use-current-scope";
import { useLocale } from "../i18n/locale-store";
import { translate } from "../i18n/text";
import { useNavigationStore, type WorkItemAssignmentScope } from "../stores/navigation-store";
import { Button } from "../ui/button";
import { ModalDescription, ModalDialog, ModalTitle } from "../ui/modal-dialog";
import { cn } from "../ui/cn";
import { CompactSelect } from "../ui/compact-select";
import { RefreshButton } from "../ui/refresh-button";
import { FilterTabsList, FilterTabsTrigger, Tabs } from "../ui/tabs";
import type { WorkItemListDto, WorkItemSummaryDto } from "../api/work-item-types";
import { WorkItemDetailPane } from "./WorkItemDetailPane";
import { formatChangedAgo } from "../i18n/relative-time";
import { matchesWorkItemFilters, severityLevel, workItemColors } from "./work-item-format";
import { workItemListQuery } from "../data/work-item-queries";
import { useWorkItemNavigation } from "./use-work-item-navigation";
import { ColorLabel } from "../ui/color-label";

const SCOPES: WorkItemAssignmentScope[] = ["assigned_to_me", "unassigned", "all"];
const EMPTY_TEXT: Readonly<Record<WorkItemAssignmentScope, string>> = {
  assigned_to_me: "workItems.emptyAssigned",
  unassigned: "workItems.emptyUnassigned",
  all: "workItems.emptyAll",
};

const SEVERITY_MARK = {
  critical: { Icon: AlertOctagon, color: "#f0787c" },
  high: { Icon: AlertTriangle, color: "#eea05d" },
  medium: { Icon: Diamond, color: "#d8bd62" },
  low: { Icon: Info, color: "#70a9e8" },
} as const;

function selectedRow(list: HTMLElement | null, id: number | null): HTMLElement | null {
  return id === null ? null : (list?.querySelector<HTMLElement>(`[data-work-item-row="${id}"]`) ?? null);
}

export function WorkItemRow({
  item,
  active,
  onClick,
  onMove,
}: {
  item: WorkItemSummaryDto;
  active: boolean;
  onClick(): void;
  onMove(step: -1 | 1): void;
}) {
  const colors = workItemColors(item);
  const level = severityLevel(item.severity);
  const mark = level ? SEVERITY_MARK[level] : null;
  return (
    <button
      type="button"
      data-work-item-row={item.id}
      aria-current={active || undefined}
      onClick={onClick}
      onKeyDown={(event) => {
        if (event.key !== "ArrowUp" && event.key !== "ArrowDown") return;
        event.preventDefault();
        onMove(event.key === "ArrowUp" ? -1 : 1);
      }}
      className={cn(
        "relative flex w-full flex-col gap-1 rounded-md px-3 py-2 text-left hover:bg-muted/60",
        active && "bg-primary/10 before:absolute before:inset-y-1 before:left-0 before:w-[3px] before:rounded before:bg-primary",
      )}
    >
      <span className="flex items-center gap-2 text-xs">
        <ColorLabel data-type-color={colors.type} color={colors.type} className="font-medium">
          {item.workItemType}
        </ColorLabel>
        <span className="text-subtle-foreground">#{item.id}</span>
        <span className="text-subtle-foreground">{formatChangedAgo(item.changedAt)}</span>
        <ColorLabel data-state-color={colors.state} color={colors.state} className="ml-auto">
          {item.state}
        </ColorLabel>
      </span>
      <span className="flex items-center gap-2 text-sm">
        <span className="truncate">{item.title}</span>
        {mark && item.severity && (
          <mark.Icon
            className="size-3.5 shrink-0"
            style={{ color: mark.color }}
            aria-label={translate("workItems.severity", { severity: item.severity })}
          >
            <title>{translate("workItems.severity", { severity: item.severity })}</title>
          </mark.Icon>
        )}
      </span>
    </button>
  );
}

export function WorkItemsView() {
  useLocale();
  const view = useNavigationStore((s) => s.view);
  const scope = useCurrentRepositoryScope();
  if (view !== "work-items") return null;
  return <WorkItems scope={scope} />;
}

function WorkItems({ scope }: { scope: RepositoryScopeDto | null }) {
  const client = useQueryClient();
  const word = useNavigationStore((s) => s.workItemAssignmentScope);
  const setWord = useNavigationStore((s) => s.setWorkItemAssignmentScope);
  const search = useNavigationStore((s) => s.workItemSearch);
  const setSearch = useNavigationStore((s) => s.setWorkItemSearch);
  const typeFilter = useNavigationStore((s) => s.workItemTypeFilter);
  const setTypeFilter = useNavigationStore((s) => s.setWorkItemTypeFilter);
  const stateFilter = useNavigationStore((s) => s.workItemStateFilter);
  const setStateFilter = useNavigationStore((s) => s.setWorkItemStateFilter);
  const selectedId = useNavigationStore((s) => s.selectedWorkItemId);

  const lists = {
    assigned_to_me: useQuery(workItemListQuery(scope, "assigned_to_me", true)),
    unassigned: useQuery(workItemListQuery(scope, "unassigned", true)),
    all: useQuery(workItemListQuery(scope, "all", word === "all")),
  };
  const chosen = lists[word];
  const items = useMemo(() => chosen.data?.items ?? [], [chosen.data]);
  const filtered = useMemo(
    () => items.filter((item) => matchesWorkItemFilters(item, search, typeFilter, stateFilter)),
    [items, search, typeFilter, stateFilter],
  );
  const typeOptions = useMemo(() => [...new Set(items.map((i) => i.workItemType))].sort(), [items]);
  const stateOptions = useMemo(() => [...new Set(items.map((i) => i.state))].sort(), [items]);

  const [announcement, setAnnouncement] = useState("");
  const announce = useCallback((text: string) => setAnnouncement(text), []);
  const [commentText, setCommentText] = useState("");
  const writing = useRef(false);
  const onWriteStateChange = useCallback((value: boolean) => {
    writing.current = value;
  }, []);
  const [discard, setDiscard] = useState<((allowed: boolean) => void) | null>(null);
  const guard = useCallback((): Promise<boolean> => {
    if (writing.current) {
      announce(translate("workItems.waitForSending"));
      return Promise.resolve(false);
    }
    if (commentText.trim() === "") return Promise.resolve(true);
    return new Promise((resolve) => setDiscard(() => resolve));
  }, [announce, commentText]);

  const listScroll = useRef<HTMLDivElement>(null);
  // The scope tabs filter this list; they have no panel of their own.
  const listId = useId();
  const detailScroll = useRef<HTMLElement>(null);
  const navigation = useWorkItemNavigation(scope, listScroll, detailScroll, announce, guard);
  const { pendingKey, error: moveError } = navigation;
  useEffect(() => setCommentText(""), [selectedId]);

  // A restore that came with the selection waits for the new item to be on the page.
  useEffect(() => {
    const record = navigation.consumeRestore();
    if (!record) return;
    const frame = requestAnimationFrame(() => {
      const list = listScroll.current;
      if (record.listScroll === null) selectedRow(list, selectedId)?.scrollIntoView({ block: "nearest" });
      else if (list) list.scrollTop = record.listScroll;
      if (detailScroll.current) detailScroll.current.scrollTop = record.detailScroll;
      if (record.relationIndex !== null) {
        const detail = detailScroll.current;
        const link = detail?.querySelector<HTMLElement>(`[data-relation-index="${record.relationIndex}"]`);
        (link ?? detail?.querySelector<HTMLElement>("[data-work-item-heading]"))?.focus({ preventScroll: true });
      }
    });
    return () => cancelAnimationFrame(frame);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- the restore record is taken once per selection; `navigation` is a new object on every render
  }, [selectedId]);

  const select = (id: number | null) => (id === null ? navigation.clearSelection() : navigation.selectFromList(id));
  const move = async (from: number, step: -1 | 1) => {
    const at = filtered.findIndex((item) => item.id === from);
    const next = at < 0 ? undefined : filtered[at + step];
    if (!next) return;
    if (await navigation.selectFromList(next.id)) requestAnimationFrame(() => selectedRow(listScroll.current, next.id)?.focus());
  };

  const [refreshing, setRefreshing] = useState(false);
  const refresh = async () => {
    if (!scope) return;
    setRefreshing(true);
    try {
      const fresh = (await ApiClient.refreshWorkItems(scope, word)) as WorkItemListDto;
      client.setQueryData(QueryKeys.workItems(scope, word), fresh);
      announce(translate("workItems.refreshed"));
    } catch (error) {
      announce(errorText(error));
    } finally {
      setRefreshing(false);
    }
  };

  const count = (w: WorkItemAssignmentScope) => {
    const list = lists[w];
    if (list.isPending || list.isError || !list.data) return "—";
    return `${list.data.items.length}${list.data.truncated ? "+" : ""}`;
  };
  const filtering = search.trim() !== "" || typeFilter !== null || stateFilter !== null;
  const outsideList = selectedId !== null && !filtered.some((i) => i.id === selectedId);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (insideTextField(event.target)) return;
      if (event.key === "/") {
        event.preventDefault();
        document.getElementById("work-item-search")?.focus();
      } else if (event.key === "Escape") {
        if (!navigation.cancelPending() && selectedId !== null) void select(null);
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  });
  useEffect(() => {
    selectedRow(listScroll.current, selectedId)?.scrollIntoView({ block: "nearest" });
  }, [selectedId, filtered.length]);

  return (
    <div className="mx-auto flex h-full w-full max-w-[1440px] flex-col gap-3 p-4">
      <div role="toolbar" aria-label={translate("workItems.toolbar")} className="flex flex-wrap items-center gap-2">
        <Tabs
          value={word}
          onValueChange={async (value) => {
            if (await guard()) setWord(value as WorkItemAssignmentScope);
          }}
        >
          <FilterTabsList aria-label={translate("workItems.assignmentScope")}>
            {SCOPES.map((w) => (
              <FilterTabsTrigger
                key={w}
                value={w}
                aria-controls={listId}
                selected={w === word}
                count={w === "all" ? undefined : count(w)}
                countLabel={w === "all" ? undefined : translate(`workItems.countLabel.${w}`, { count: count(w) })}
              >
                {translate(`workItems.scope.${w}`)}
              </FilterTabsTrigger>
            ))}
          </FilterTabsList>
        </Tabs>
        <CompactSelect
          aria-label={translate("workItems.typeFilter")}
          value={typeFilter ?? ""}
          onChange={(e) => setTypeFilter(e.target.value === "" ? null : e.target.value)}
        >
          <option value="">{translate("workItems.allTypes")}</option>
          {typeOptions.map((t) => (
            <option key={t} value={t}>
              {t}
            </option>
          ))}
        </CompactSelect>
        <CompactSelect
          aria-label={translate("workItems.stateFilter")}
          value={stateFilter ?? ""}
          onChange={(e) => setStateFilter(e.target.value === "" ? null : e.target.value)}
        >
          <option value="">{translate("workItems.openStates")}</option>
          {stateOptions.map((s) => (
            <option key={s} value={s}>
              {s}
            </option>
          ))}
        </CompactSelect>
        <div className="ml-auto flex items-center gap-2">
          {selectedId !== null && scope && (
            <Button
              variant="outline"
              size="sm"
              onClick={() => void ApiClient.openWorkItemWeb(scope, selectedId).catch((e) => announce(errorText(e)))}
            >
              <ExternalLink className="size-4" />
              {translate("workItems.openInAzureDevOps")}
            </Button>
          )}
          <RefreshButton
            label={translate("workItems.refresh")}
            refreshing={refreshing}
            disabled={!scope || refreshing}
            onClick={() => void refresh()}
          />
        </div>
      </div>
      <p aria-live="polite" className="sr-only" data-work-item-announcement>
        {announcement}
      </p>
      {chosen.data?.stale && (
        <p className="rounded-md bg-muted p-2 text-xs">
          {translate("workItems.offlineCache", { ago: formatChangedAgo(chosen.data.fetchedAt) })}
        </p>
      )}
      {chosen.data?.truncated && <p className="rounded-md bg-muted p-2 text-xs">{translate("workItems.truncated")}</p>}
      {chosen.isError && (
        <div role="alert" className="flex items-center gap-2 rounded-md border border-destructive/40 p-2 text-sm">
          {errorText(chosen.error)}
          <Button variant="outline" size="sm" onClick={() => void chosen.refetch()}>
            {translate("workItems.retry")}
          </Button>
        </div>
      )}
      {moveError && (
        <div role="alert" className="flex items-center gap-2 rounded-md border border-destructive/40 p-2 text-sm">
          {moveError.message}
          {moveError.retry && (
            <Button variant="outline" size="sm" onClick={moveError.retry}>
              {translate("workItems.retry")}
            </Button>
          )}
          <Button variant="ghost" size="sm" onClick={navigation.dismissError}>
            {translate("workItems.close")}
          </Button>
        </div>
      )}
      <div className="flex min-h-0 flex-1 gap-3">
        <section
          id={listId}
          aria-label={translate("workItems.list")}
          className={cn("flex min-w-[350px] flex-[5] flex-col gap-2", selectedId !== null && "max-[959px]:hidden")}
        >
          <label className="flex items-center gap-2 rounded-md border border-input/80 px-2">
            <Search className="size-4 text-subtle-foreground" />
            <input
              id="work-item-search"
              type="search"
              className="h-8 flex-1 bg-transparent text-sm outline-none"
              placeholder={translate("workItems.searchPlaceholder")}
              value={search}
              onChange={(e) => setSearch(e.target.value)}
            />
            <span className="text-xs text-subtle-foreground">{translate("workItems.itemCount", { count: filtered.length })}</span>
          </label>
          <div ref={listScroll} className="min-h-0 flex-1 overflow-y-auto" data-work-item-list>
            {chosen.isPending && scope ? (
              Array.from({ length: 4 }, (_, i) => <div key={i} className="mb-2 h-12 animate-pulse rounded-md bg-muted" />)
            ) : filtered.length > 0 ? (
              filtered.map((item) => (
                <WorkItemRow
                  key={item.id}
                  item={item}
                  active={item.id === selectedId}
                  onClick={() => void select(item.id)}
                  onMove={(step) => void move(item.id, step)}
                />
              ))
            ) : (
              <p className="p-4 text-sm text-subtle-foreground">
                {translate(filtering ? "workItems.noMatch" : EMPTY_TEXT[word])}
              </p>
            )}
          </div>
        </section>
        <section
          ref={detailScroll}
          aria-label={translate("workItems.detail")}
          className={cn(
            "min-w-[460px] flex-[7] overflow-y-auto rounded-lg border border-border/80",
            selectedId === null && "max-[959px]:hidden",
          )}
        >
          {selectedId !== null && scope ? (
            <WorkItemDetailPane
              key={selectedId}
              scope={scope}
              id={selectedId}
              outsideList={outsideList}
              canGoBack={navigation.canGoBack}
              pendingKey={pendingKey}
              onBack={() => void select(null)}
              onGoBack={() => void navigation.goBack()}
              onOpenRelation={(relation, index) => void navigation.navigateToRelation(relation, index)}
              commentText={commentText}
              setCommentText={setCommentText}
              onWriteStateChange={onWriteStateChange}
              announce={announce}
            />
          ) : (
            <div className="flex h-full flex-col items-center justify-center gap-2 text-sm text-subtle-foreground">
              <Briefcase className="size-8" />
              {translate("workItems.selectFromList")}
            </div>
          )}
        </section>
      </div>
      {discard && (
        <ModalDialog
          onDismiss={() => {
            discard(false);
            setDiscard(null);
          }}
          className="max-w-80 p-4"
        >
          <ModalTitle className="font-semibold">{translate("workItems.discardTitle")}</ModalTitle>
          <ModalDescription className="text-sm">{translate("workItems.discardText")}</ModalDescription>
          <div className="flex justify-end gap-2">
            <Button
              variant="outline"
              autoFocus
              onClick={() => {
                discard(false);
                setDiscard(null);
              }}
            >
              {translate("workItems.cancel")}
            </Button>
            <Button
              variant="destructive"
              onClick={() => {
                discard(true);
                setDiscard(null);
              }}
            >
              {translate("workItems.discardAndMove")}
            </Button>
          </div>
        </ModalDialog>
      )}
    </div>
  );
}
