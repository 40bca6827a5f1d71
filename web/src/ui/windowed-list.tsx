import { useEffect, type CSSProperties, type ReactNode } from "react";
import { cn } from "./cn";
import { useVirtualRows } from "./virtual-rows";

// What a row spreads on its <li>: the place a windowed list gives it, or nothing when the list
// is drawn whole.
export interface RowPlace {
  ref?: (element: HTMLElement | null) => void;
  "data-index"?: number;
  "aria-posinset"?: number;
  "aria-setsize"?: number;
  style?: CSSProperties;
}

export interface WindowedListProps<T> {
  items: readonly T[];
  itemKey: (item: T) => string | number;
  estimateSize: number;
  gap?: number;
  renderItem: (item: T, place: RowPlace, index: number) => ReactNode;
  // The item's place among the list's items, where not every <li> is one (a hidden caption
  // row is none); by default each row is the next item.
  positionOf?: (item: T, index: number) => { posinset: number; setsize: number } | null;
  // The row a combobox points at with `aria-activedescendant`: kept in the page and scrolled to.
  activeIndex?: number | null;
  className?: string;
  id?: string;
  role?: "listbox";
  "aria-label"?: string;
}

// A <ul> that holds only the rows near the visible part of the view it scrolls in; a short
// list is drawn whole.
export function WindowedList<T>({ items, itemKey, estimateSize, gap = 0, renderItem, positionOf, activeIndex = null, className, ...aria }: WindowedListProps<T>) {
  const { listRef, virtualizer, whole } = useVirtualRows<HTMLUListElement>({
    count: items.length,
    estimateSize,
    gap,
    getItemKey: (index) => itemKey(items[index]),
    keep: activeIndex,
  });
  useEffect(() => {
    if (activeIndex === null || activeIndex >= items.length) return;
    if (!whole) virtualizer.scrollToIndex(activeIndex, { align: "auto" });
    else listRef.current?.children[activeIndex]?.scrollIntoView?.({ block: "nearest" });
  }, [activeIndex, items.length, whole, virtualizer, listRef]);
  if (whole) {
    return (
      <ul ref={listRef} className={className} {...aria}>
        {items.map((item, index) => renderItem(item, {}, index))}
      </ul>
    );
  }
  const margin = virtualizer.options.scrollMargin;
  return (
    <ul ref={listRef} className={cn(className, "relative")} style={{ height: virtualizer.getTotalSize() }} {...aria}>
      {virtualizer.getVirtualItems().map((row) => {
        const item = items[row.index];
        const position = positionOf ? positionOf(item, row.index) : { posinset: row.index + 1, setsize: items.length };
        return renderItem(item, {
          ref: virtualizer.measureElement,
          "data-index": row.index,
          ...(position && { "aria-posinset": position.posinset, "aria-setsize": position.setsize }),
          style: { position: "absolute", top: 0, left: 0, right: 0, transform: `translateY(${row.start - margin}px)` },
        }, row.index);
      })}
    </ul>
  );
}
