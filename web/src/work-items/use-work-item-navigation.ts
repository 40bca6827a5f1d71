import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useRef, useState, type RefObject } from "react";
import { ApiClient } from "../api/client";
import { errorText } from "../api/command-error";
import type { RepositoryScopeDto } from "../api/types";
import { QueryKeys } from "../data/query-keys";
import { translate } from "../i18n/text";
import { useNavigationStore, type WorkItemNavigationSnapshot } from "../stores/navigation-store";
import type { RelationRefDto, WorkItemDetailDto } from "../api/work-item-types";
import { relationKey } from "./work-item-format";

const HISTORY_LIMIT = 20;

// Where the user was before following a link: enough to put the page back as it was.
export interface WorkItemNavigationRecord extends WorkItemNavigationSnapshot {
  listScroll: number;
  detailScroll: number;
  relationIndex: number | null;
}

// Applied once, after the selection it came with has rendered.
export interface WorkItemRestoreRecord {
  listScroll: number | null;
  detailScroll: number;
  relationIndex: number | null;
}

export interface WorkItemMoveError {
  message: string;
  retry: (() => void) | null;
}

export function useWorkItemNavigation(
  scope: RepositoryScopeDto | null,
  listScroll: RefObject<HTMLElement | null>,
  detailScroll: RefObject<HTMLElement | null>,
  announce: (text: string) => void,
  guard: () => Promise<boolean>,
) {
  const client = useQueryClient();
  const selectedId = useNavigationStore((s) => s.selectedWorkItemId);
  const setSelectedId = useNavigationStore((s) => s.setSelectedWorkItemId);
  const restoreNavigation = useNavigationStore((s) => s.restoreWorkItemNavigation);
  const [history, setHistory] = useState<WorkItemNavigationRecord[]>([]);
  const [pendingKey, setPendingKey] = useState<string | null>(null);
  const [error, setError] = useState<WorkItemMoveError | null>(null);
  const restore = useRef<WorkItemRestoreRecord | null>(null);
  // Raised by every move and by the scope: an answer counts only under the generation it began in.
  const generation = useRef(0);
  const pending = useRef<string | null>(null);

  const identity = scope ? [scope.accountId, scope.orgId, scope.orgName, scope.projectId].join("|") : "";
  const identityNow = useRef(identity);
  identityNow.current = identity;
  const forgetAll = useCallback(() => {
    generation.current += 1;
    pending.current = null;
    restore.current = null;
    setHistory([]);
    setPendingKey(null);
    setError(null);
  }, []);
  useEffect(() => forgetAll(), [identity, forgetAll]);

  const setPending = (key: string | null) => {
    pending.current = key;
    setPendingKey(key);
  };

  // The generation of the move, or null when it may not begin.
  const begin = async (key: string): Promise<number | null> => {
    if (!scope || pending.current === key || !(await guard())) return null;
    setError(null);
    setPending(key);
    return ++generation.current;
  };
  const current = (mine: number, beganIn: string) => mine === generation.current && beganIn === identityNow.current;

  const here = (relationIndex: number | null): WorkItemNavigationRecord => {
    const state = useNavigationStore.getState();
    return {
      id: state.selectedWorkItemId,
      assignment: state.workItemAssignmentScope,
      search: state.workItemSearch,
      type: state.workItemTypeFilter,
      state: state.workItemStateFilter,
      activity: state.workItemActivityView,
      listScroll: listScroll.current?.scrollTop ?? 0,
      detailScroll: detailScroll.current?.scrollTop ?? 0,
      relationIndex,
    };
  };

  const navigateToRelation = async (relation: RelationRefDto, relationIndex: number) => {
    const beganIn = identity;
    const mine = await begin(relationKey(relation));
    if (mine === null || !scope) return;
    try {
      const target = (await ApiClient.resolveWorkItemRelation(scope, relation)) as WorkItemDetailDto;
      if (!current(mine, beganIn)) return;
      setPending(null);
      if (target.id === useNavigationStore.getState().selectedWorkItemId) {
        announce(translate("workItems.alreadyViewing", { type: target.workItemType, id: target.id }));
        return;
      }
      const record = here(relationIndex);
      setHistory((entries) => [...entries, record].slice(-HISTORY_LIMIT));
      client.setQueryData(QueryKeys.workItemDetail(scope, target.id), target);
      restore.current = { listScroll: null, detailScroll: 0, relationIndex: null };
      setSelectedId(target.id);
      announce(translate("workItems.movedTo", { type: target.workItemType, id: target.id, title: target.title }));
    } catch (failure) {
      if (!current(mine, beganIn)) return;
      setPending(null);
      setError({ message: errorText(failure), retry: () => void navigateToRelation(relation, relationIndex) });
    }
  };

  const goBack = async () => {
    const entry = history.at(-1);
    if (!entry || entry.id === null) return;
    const id = entry.id;
    const beganIn = identity;
    const mine = await begin(`back:${id}`);
    if (mine === null || !scope) return;
    try {
      const target = (await ApiClient.getWorkItem(scope, id)) as WorkItemDetailDto;
      if (!current(mine, beganIn)) return;
      client.setQueryData(QueryKeys.workItemDetail(scope, id), target);
      restore.current = { listScroll: entry.listScroll, detailScroll: entry.detailScroll, relationIndex: entry.relationIndex };
      restoreNavigation(entry);
      setHistory((entries) => entries.slice(0, -1));
      setPending(null);
      announce(translate("workItems.returnedTo", { type: target.workItemType, id: target.id, title: target.title }));
    } catch (failure) {
      if (!current(mine, beganIn)) return;
      setPending(null);
      setError({ message: errorText(failure), retry: () => void goBack() });
    }
  };

  // Whether the selection is now `id`.
  const choose = async (id: number | null): Promise<boolean> => {
    if (id === useNavigationStore.getState().selectedWorkItemId) return false;
    if (!(await guard())) return false;
    forgetAll();
    setSelectedId(id);
    return true;
  };

  const cancelPending = () => {
    if (pending.current === null) return false;
    generation.current += 1;
    setPending(null);
    return true;
  };

  const consumeRestore = () => {
    const record = restore.current;
    restore.current = null;
    return record;
  };

  return {
    selectedId,
    history,
    canGoBack: history.length > 0,
    pendingKey,
    error,
    dismissError: () => setError(null),
    navigateToRelation,
    goBack,
    selectFromList: (id: number) => choose(id),
    clearSelection: () => choose(null),
    cancelPending,
    consumeRestore,
  };
}
