import { useCallback, useImperativeHandle, useLayoutEffect, useRef, type Ref } from "react";
import type { PrListItemDto } from "../api/types";
import { translate } from "../i18n/text";
import { prKeyIndex } from "../ui/pr-format";
import { useFirstFrameRows, type RowHeights } from "../ui/first-frame";
import { Skeleton } from "../ui/skeleton";
import { useVirtualRows } from "../ui/virtual-rows";
import { PullRequestCard } from "./PullRequestCard";
import { useActiveKey, type ActiveItemStore } from "./use-active-item";

export interface PullRequestListProps {
  label: string;
  items: readonly PrListItemDto[];
  loading: boolean;
  errorText: string | null;
  emptyText: string;
  showReviewRequest: boolean;
  showRepository: boolean;
  active: ActiveItemStore;
  onActiveKey: (key: string) => void;
  onOpen: (item: PrListItemDto) => void;
  // While pull requests are picked for a batch approval; `onToggle` should keep its identity.
  selection?: { isSelected: (item: PrListItemDto) => boolean; onToggle: (item: PrListItemDto) => void };
  // Set while the list is shown: brings the card at `index` into the page and gives it the focus.
  revealRef?: Ref<(index: number, key: string) => void>;
}

const CARD_ESTIMATE_PX = 76;
const CARD_GAP_PX = 8;
// No card is lower: its padding, a title line and a line of details, with its gap.
const CARD_MIN_PX = 70;
// The first frame's cards: mostly a card of two lines with its gap, below the window's header
// and the view's tabs and tools.
const FIRST_FRAME_HEIGHTS: RowHeights = { least: CARD_MIN_PX, usual: CARD_ESTIMATE_PX + CARD_GAP_PX, usualTop: 180 };

export function PullRequestList(props: PullRequestListProps) {
  if (props.loading) {
    return (
      <div role="status" aria-label={translate("common.message.loadingPrs")} className="flex flex-col gap-2">
        {[0, 1, 2, 3].map((bar) => (
          <Skeleton key={bar} className="h-16 w-full" />
        ))}
      </div>
    );
  }
  if (props.errorText !== null) {
    return (
      <p role="alert" className="rounded-lg border border-destructive-tint/30 bg-destructive-tint/10 px-3 py-2 text-sm text-destructive-text-strong">
        {props.errorText}
      </p>
    );
  }
  if (props.items.length === 0) {
    return <p className="py-12 text-center text-sm text-subtle-foreground">{props.emptyText}</p>;
  }
  return <Cards {...props} />;
}

// Only the cards near the visible part of the view are in the page; each card is told only
// what concerns it, so that moving the active card draws the two cards it moves between.
function Cards({ label, items, showReviewRequest, showRepository, active, onActiveKey, onOpen, selection, revealRef }: PullRequestListProps) {
  const activeKey = useActiveKey(active);
  const keys = prKeyIndex(items);
  const tabbableKey = activeKey ?? keys.keyAt(0);
  // The list's one tab stop stays in the page, so that Tab still reaches the list after a scroll.
  const tabbableIndex = activeKey === null ? 0 : (keys.indexOf(activeKey) ?? -1);
  const { listRef, virtualizer, whole } = useVirtualRows<HTMLUListElement>({
    count: items.length,
    estimateSize: CARD_ESTIMATE_PX,
    gap: CARD_GAP_PX,
    getItemKey: keys.keyAt,
    keep: tabbableIndex < 0 ? null : tabbableIndex,
  });
  // A card asked for before it was drawn takes the focus once it is.
  const waiting = useRef<string | null>(null);
  const focusCard = useCallback(
    (key: string) => {
      const card = [...(listRef.current?.querySelectorAll<HTMLElement>("[data-pr-key]") ?? [])].find((element) => element.dataset.prKey === key);
      if (!card) return false;
      card.focus();
      card.scrollIntoView?.({ block: "nearest" });
      return true;
    },
    [listRef],
  );
  useImperativeHandle(
    revealRef,
    () => (index: number, key: string) => {
      waiting.current = null;
      if (focusCard(key)) return;
      waiting.current = key;
      virtualizer.scrollToIndex(index, { align: "auto" });
    },
    [focusCard, virtualizer],
  );
  useLayoutEffect(() => {
    if (waiting.current !== null && focusCard(waiting.current)) waiting.current = null;
  });
  const margin = virtualizer.options.scrollMargin;
  const drawn = useFirstFrameRows(items.length, FIRST_FRAME_HEIGHTS, listRef);
  const rows = whole
    ? items.slice(0, drawn).map((item, index) => ({ item, index, key: keys.keyAt(index), top: undefined }))
    : virtualizer.getVirtualItems().map((row) => ({ item: items[row.index], index: row.index, key: row.key as string, top: row.start - margin }));
  return (
    <ul
      ref={listRef}
      aria-label={label}
      className={whole ? "flex flex-col gap-2" : "relative"}
      style={whole ? undefined : { height: virtualizer.getTotalSize() }}
    >
      {rows.map(({ item, index, key, top }) => (
        <PullRequestCard
          key={key}
          item={item}
          index={index}
          count={items.length}
          top={top}
          measureRef={whole ? undefined : virtualizer.measureElement}
          active={key === activeKey}
          tabbable={key === tabbableKey}
          showReviewRequest={showReviewRequest}
          showRepository={showRepository}
          onFocusItem={onActiveKey}
          onOpen={onOpen}
          selected={selection ? selection.isSelected(item) : null}
          onToggle={selection?.onToggle}
        />
      ))}
    </ul>
  );
}
