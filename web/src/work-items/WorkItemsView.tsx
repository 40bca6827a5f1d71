import { useQuery, useQueryClient } from "@tanstack/react-query";
import { AlertOctagon, AlertTriangle, Briefcase, Diamond, ExternalLink, Info, Search } from "lucide-react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { ApiClient } from "../api/client";
import { isCommandError } from "../api/command-error";
import type { RepositoryScopeDto } from "../api/types";
import { QueryKeys } from "../data/query-keys";
import { useCurrentRepositoryScope } from "../data/use-current-scope";
import { useLocale } from "../i18n/locale-store";
import { translate } from "../i18n/text";
import { useNavigationStore, type WorkItemAssignmentScope } from "../stores/navigation-store";
import { Button } from "../ui/button";
import { cn } from "../ui/cn";
import { CompactSelect } from "../ui/compact-select";
import { RefreshButton } from "../ui/refresh-button";
import { FilterTabsList, FilterTabsTrigger, Tabs } from "../ui/tabs";
import type { RelationRefDto, WorkItemDetailDto, WorkItemListDto, WorkItemSummaryDto } from "./types";
import { WorkItemDetailPane } from "./WorkItemDetailPane";
import { formatChangedAgo, matchesWorkItemFilters, relationKey, severityLevel, workItemColors } from "./work-item-format";
import { workItemListQuery } from "./work-item-queries";

const HISTORY_LIMIT = 20;
const SCOPES: WorkItemAssignmentScope[] = ["assigned_to_me", "unassigned", "all"];
const EMPTY_TEXT: Readonly<Record<WorkItemAssignmentScope, string>> = {
  assigned_to_me: "workItems.emptyAssigned",
  unassigned: "workItems.emptyUnassigned",
  all: "workItems.emptyAll",
};

function message(error: unknown): string {
  return isCommandError(error) ? error.message : String(error);
}

const SEVERITY_MARK = {
  critical: { Icon: AlertOctagon, color: "#f0787c" },
  high: { Icon: AlertTriangle, color: "#eea05d" },
  medium: { Icon: Diamond, color: "#d8bd62" },
  low: { Icon: Info, color: "#70a9e8" },
} as const;

export function WorkItemRow({ item, active, onClick }: { item: WorkItemSummaryDto; active: boolean; onClick(): void }) {
  const colors = workItemColors(item);
  const level = severityLevel(item.severity);
  const mark = level ? SEVERITY_MARK[level] : null;
  return (
    <button
      type="button"
      data-work-item-row={item.id}
      aria-current={active || undefined}
      onClick={onClick}
      className={cn(
        "relative flex w-full flex-col gap-1 rounded-md px-3 py-2 text-left hover:bg-muted/60",
        active && "bg-primary/10 before:absolute before:inset-y-1 before:left-0 before:w-[3px] before:rounded before:bg-primary",
      )}
    >
      <span className="flex items-center gap-2 text-xs">
        <span data-type-color={colors.type} className="flex items-center gap-1 font-medium" style={{ color: colors.type }}>
          <span className="size-2 rounded-full" style={{ backgroundColor: colors.type }} />
          {item.workItemType}
        </span>
        <span className="text-subtle-foreground">#{item.id}</span>
        <span className="text-subtle-foreground">{formatChangedAgo(item.changedAt)}</span>
        <span className="ml-auto flex items-center gap-1" style={{ color: colors.state }}>
          <span className="size-2 rounded-full ring-2 ring-current/30" style={{ backgroundColor: colors.state }} />
          {item.state}
        </span>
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
  const setSelectedId = useNavigationStore((s) => s.setSelectedWorkItemId);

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

  const [history, setHistory] = useState<number[]>([]);
  const [pendingKey, setPendingKey] = useState<string | null>(null);
  const [moveError, setMoveError] = useState<{ message: string; retry: (() => void) | null } | null>(null);
  const generation = useRef(0);
  const scopeIdentity = scope ? [scope.accountId, scope.orgId, scope.orgName, scope.projectId].join("|") : "";
  useEffect(() => {
    generation.current += 1;
    setHistory([]);
    setPendingKey(null);
    setMoveError(null);
  }, [scopeIdentity]);
  useEffect(() => setCommentText(""), [selectedId]);

  const select = async (id: number | null) => {
    if (id === selectedId || !(await guard())) return;
    generation.current += 1;
    setHistory([]);
    setPendingKey(null);
    setMoveError(null);
    setSelectedId(id);
  };

  const navigateToRelation = async (relation: RelationRefDto) => {
    const key = relationKey(relation);
    if (!scope || pendingKey === key || !(await guard())) return;
    const mine = ++generation.current;
    setMoveError(null);
    setPendingKey(key);
    try {
      const target = (await ApiClient.resolveWorkItemRelation(scope, relation)) as WorkItemDetailDto;
      if (mine !== generation.current) return;
      setPendingKey(null);
      if (target.id === selectedId) {
        announce(translate("workItems.alreadyViewing", { type: target.workItemType, id: target.id }));
        return;
      }
      client.setQueryData(QueryKeys.workItemDetail(scope, target.id), target);
      if (selectedId !== null) setHistory((h) => [...h, selectedId].slice(-HISTORY_LIMIT));
      setSelectedId(target.id);
      announce(translate("workItems.movedTo", { type: target.workItemType, id: target.id, title: target.title }));
    } catch (error) {
      if (mine !== generation.current) return;
      setPendingKey(null);
      setMoveError({ message: message(error), retry: () => void navigateToRelation(relation) });
    }
  };

  const goBack = async () => {
    const previous = history.at(-1);
    if (!scope || previous === undefined || !(await guard())) return;
    const mine = ++generation.current;
    setPendingKey(`back:${previous}`);
    try {
      const target = (await ApiClient.getWorkItem(scope, previous)) as WorkItemDetailDto;
      if (mine !== generation.current) return;
      client.setQueryData(QueryKeys.workItemDetail(scope, previous), target);
      setHistory((h) => h.slice(0, -1));
      setPendingKey(null);
      setSelectedId(previous);
      announce(translate("workItems.returnedTo", { type: target.workItemType, id: target.id, title: target.title }));
    } catch (error) {
      if (mine !== generation.current) return;
      setPendingKey(null);
      setMoveError({ message: message(error), retry: () => void goBack() });
    }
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
      announce(message(error));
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
      const target = event.target as HTMLElement | null;
      if (target && (target.isContentEditable || ["INPUT", "TEXTAREA", "SELECT"].includes(target.tagName))) return;
      if (event.key === "/") {
        event.preventDefault();
        document.getElementById("work-item-search")?.focus();
      } else if (event.key === "Escape") {
        if (pendingKey !== null) {
          generation.current += 1;
          setPendingKey(null);
        } else if (selectedId !== null) void select(null);
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  });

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
              onClick={() => void ApiClient.openWorkItemWeb(scope, selectedId).catch((e) => announce(message(e)))}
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
          {message(chosen.error)}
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
          <Button variant="ghost" size="sm" onClick={() => setMoveError(null)}>
            {translate("workItems.close")}
          </Button>
        </div>
      )}
      <div className="flex min-h-0 flex-1 gap-3">
        <section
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
          <div className="min-h-0 flex-1 overflow-y-auto" data-work-item-list>
            {chosen.isPending && scope ? (
              Array.from({ length: 4 }, (_, i) => <div key={i} className="mb-2 h-12 animate-pulse rounded-md bg-muted" />)
            ) : filtered.length > 0 ? (
              filtered.map((item) => (
                <WorkItemRow key={item.id} item={item} active={item.id === selectedId} onClick={() => void select(item.id)} />
              ))
            ) : (
              <p className="p-4 text-sm text-subtle-foreground">
                {translate(filtering ? "workItems.noMatch" : EMPTY_TEXT[word])}
              </p>
            )}
          </div>
        </section>
        <section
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
              canGoBack={history.length > 0}
              pendingKey={pendingKey}
              onBack={() => void select(null)}
              onGoBack={() => void goBack()}
              onOpenRelation={(relation) => void navigateToRelation(relation)}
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
        <div role="dialog" aria-modal="true" aria-labelledby="discard-title" className="fixed inset-0 z-50 flex items-center justify-center bg-black/40">
          <div
            className="flex w-80 flex-col gap-3 rounded-lg bg-background p-4 shadow-lg"
            onKeyDown={(e) => {
              if (e.key === "Escape") {
                discard(false);
                setDiscard(null);
              }
            }}
          >
            <h2 id="discard-title" className="font-semibold">
              {translate("workItems.discardTitle")}
            </h2>
            <p className="text-sm">{translate("workItems.discardText")}</p>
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
          </div>
        </div>
      )}
    </div>
  );
}
