import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useLayoutEffect, useRef, useState } from "react";
import type { PrListFilter, PrListItemDto } from "../api/types";
import { lazyText, type LazyText } from "../i18n/text";
import { useNavigationStore } from "../stores/navigation-store";
import { useWorkspaceStore } from "../stores/workspace-store";
import { prDetailQuery } from "../data/pr-detail-queries";
import { prKey } from "../ui/pr-format";
import { isScopeChanged, refreshPrList, type PrListSource } from "../data/pr-list-reads";
import type { RefreshBanner, RefreshReason } from "./use-refresh-all-lists";

interface NavigationContext {
  filter: PrListFilter;
  order: string[];
  currentKey: string;
}

export function findNextAwaitingPr(order: readonly string[], currentKey: string, list: readonly PrListItemDto[]): PrListItemDto | null {
  const after = order.slice(order.indexOf(currentKey) + 1);
  for (const key of after) {
    const item = list.find((candidate) => prKey(candidate) === key);
    if (item?.awaitingMyVote) return item;
  }
  return null;
}

interface Options {
  source: PrListSource;
  announce: (text: LazyText | null) => void;
  setBanner: (banner: RefreshBanner) => void;
  refreshAllLists: (reason: RefreshReason) => Promise<void>;
  open: boolean;
  // A long list holds only the cards near the view: brings the card of `key` in and focuses it.
  revealCard?: (key: string) => boolean;
}

// The list's side of an open detail: what to remember on opening and what follows each result.
export function useDetailHandover({ source, announce, setBanner, refreshAllLists, open, revealCard }: Options) {
  const client = useQueryClient();
  const context = useRef<NavigationContext | null>(null);
  const scrollTop = useRef(0);
  // Raised per opening from the list, so that each opening gets a new detail view.
  const [openSerial, setOpenSerial] = useState(0);
  const sourceRef = useRef(source);
  sourceRef.current = source;

  // The card a pull request was opened from takes the focus back when the detail closes.
  const openedKey = useRef<string | null>(null);

  // The list stays mounted while hidden, so its scroll position only needs putting back.
  useLayoutEffect(() => {
    const main = document.querySelector("main");
    if (!open && main) main.scrollTop = scrollTop.current;
    else if (open && main) main.scrollTop = 0;
    if (open || openedKey.current === null) return;
    const key = openedKey.current;
    openedKey.current = null;
    const focused = document.activeElement;
    if (focused !== null && focused !== document.body) return;
    const cards = [...document.querySelectorAll<HTMLElement>("[data-pr-key]")];
    const own = cards.find((card) => card.dataset.prKey === key);
    if (own) return own.focus();
    if (revealCard?.(key)) return;
    // When it left the list, the one that took its place.
    cards.find((card) => card.tabIndex === 0)?.focus();
  }, [open, revealCard]);

  const openItem = useCallback(
    (item: PrListItemDto, filter: PrListFilter, list: readonly PrListItemDto[]) => {
      scrollTop.current = document.querySelector("main")?.scrollTop ?? 0;
      setBanner(null);
      context.current = { filter, order: list.map(prKey), currentKey: prKey(item) };
      openedKey.current = prKey(item);
      setOpenSerial((serial) => serial + 1);
      useNavigationStore.getState().setSelectedPr({ prId: item.id, repoId: item.repoId, project: item.project });
    },
    [setBanner],
  );

  const readContextTab = async (filter: PrListFilter) => {
    const { org, project, accountId } = useWorkspaceStore.getState();
    const generation = useNavigationStore.getState().prGeneration;
    const stillCurrent = () => {
      const now = useWorkspaceStore.getState();
      return now.org === org && now.project === project && now.accountId === accountId && useNavigationStore.getState().prGeneration === generation;
    };
    return { generation, list: await refreshPrList(client, sourceRef.current, filter, stillCurrent) };
  };

  const close = () => {
    context.current = null;
    useNavigationStore.getState().setSelectedPr(null);
  };

  const onBack = useCallback(() => {
    close();
    void refreshAllLists("back");
  }, [refreshAllLists]);

  const onApproved = async () => {
    setBanner(null);
    const at = context.current;
    const { org, project } = useWorkspaceStore.getState();
    if (!at || !org || !project) return announce(lazyText("common.message.approvedYouCanNowCompleteThePrOnThisScreen"));
    const generation = useNavigationStore.getState().prGeneration;
    try {
      await readContextTab(at.filter);
      announce(lazyText("common.message.approvedYouCanNowCompleteThePrOnThisScreen"));
    } catch {
      if (useNavigationStore.getState().prGeneration === generation) {
        announce(lazyText("common.message.approvedButThePrListCouldNotBeRefreshedKeepingThisDetailViewOpen"));
      }
    }
  };

  const onCompleted = async () => {
    setBanner(null);
    const at = context.current;
    const { org, project } = useWorkspaceStore.getState();
    if (!at || !org || !project) {
      close();
      return announce(lazyText("common.message.prCompletedReturningToTheList"));
    }
    const generation = useNavigationStore.getState().prGeneration;
    let list: PrListItemDto[];
    try {
      list = (await readContextTab(at.filter)).list;
    } catch (error) {
      if (useNavigationStore.getState().prGeneration !== generation || isScopeChanged(error)) return;
      close();
      setBanner({ kind: "text", key: "common.message.prCompletedButListRefreshFailed" });
      return announce(lazyText("common.message.valueUseReloadList", { p0: lazyText("common.message.prCompletedButListRefreshFailed") }));
    }
    const next = findNextAwaitingPr(at.order, at.currentKey, list);
    if (!next) {
      close();
      return announce(lazyText("common.message.prCompletedNoRemainingPrsToReview"));
    }
    // With the next detail at hand the view shows it at once instead of loading afresh, and so
    // keeps the completed pull request's status line.
    await client.prefetchQuery(prDetailQuery({ org, project: next.project, repoId: next.repoId, prId: next.id }));
    context.current = { filter: at.filter, order: list.map(prKey), currentKey: prKey(next) };
    useNavigationStore.getState().setSelectedPr({ prId: next.id, repoId: next.repoId, project: next.project });
    announce(lazyText("common.message.prCompletedOpeningNextPrValueValue", { p0: next.id, p1: next.title }));
  };

  return { openItem, onBack, onApproved, onCompleted, openSerial };
}
