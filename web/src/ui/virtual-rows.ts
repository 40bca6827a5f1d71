import { defaultRangeExtractor, useVirtualizer, type Range, type Virtualizer } from "@tanstack/react-virtual";
import { useCallback, useEffect, useLayoutEffect, useRef, useState, type RefObject } from "react";

export interface VirtualRowsOptions {
  count: number;
  // Lists up to this long are drawn whole: all their rows stay in the page and its reading order.
  wholeUpTo?: number;
  estimateSize: number;
  gap?: number;
  overscan?: number;
  getItemKey?: (index: number) => string | number;
  // A row that stays in the page wherever the view scrolls: the list's one tab stop, or the
  // option a combobox points at.
  keep?: number | null;
}

export interface VirtualRows<T extends Element> {
  // On the element that holds the rows: its height is the whole list's, the rows sit inside it.
  listRef: RefObject<T | null>;
  virtualizer: Virtualizer<HTMLElement, Element>;
  // The list is short enough to be drawn whole, in the page's flow; the virtualizer is idle.
  whole: boolean;
}

const SCROLLING = /(auto|scroll|overlay)/;

// The nearest ancestor that scrolls, else the page itself.
export function scrollingAncestor(element: Element): HTMLElement {
  for (let node = element.parentElement; node !== null; node = node.parentElement) {
    if (SCROLLING.test(getComputedStyle(node).overflowY)) return node;
  }
  return (document.scrollingElement as HTMLElement | null) ?? document.documentElement;
}

// Rows of a list that scrolls with the view around it rather than in a box of its own: only
// the rows near the visible part of that view are in the page.
export function useVirtualRows<T extends Element>({ count, wholeUpTo = 200, estimateSize, gap = 0, overscan = 8, getItemKey, keep = null }: VirtualRowsOptions): VirtualRows<T> {
  const listRef = useRef<T>(null);
  const [scroller, setScroller] = useState<HTMLElement | null>(null);
  const [margin, setMargin] = useState(0);
  // Where the list starts inside the scrolling view; what is above it (tabs, banners) can
  // change on any render, so it is read again after each.
  const whole = count <= wholeUpTo;
  // eslint-disable-next-line react-hooks/exhaustive-deps -- read after every render on purpose; it sets state only when a value moved
  useLayoutEffect(() => {
    const list = listRef.current;
    if (list === null || whole) return;
    const view = scroller ?? scrollingAncestor(list);
    if (view !== scroller) setScroller(view);
    const page = view === document.scrollingElement || view === document.documentElement;
    const top = list.getBoundingClientRect().top - (page ? 0 : view.getBoundingClientRect().top) + view.scrollTop;
    const rounded = Math.max(0, Math.round(top));
    if (rounded !== margin) setMargin(rounded);
  });
  const focused = useFocusedRow(listRef, whole);
  const rangeExtractor = useCallback(
    (range: Range) => {
      const rows = defaultRangeExtractor(range);
      const extra = [...new Set([keep, focused])].filter((index): index is number => index !== null && index < range.count && !rows.includes(index));
      return extra.length === 0 ? rows : [...rows, ...extra].sort((a, b) => a - b);
    },
    [keep, focused],
  );
  const virtualizer = useVirtualizer<HTMLElement, Element>({
    count,
    getScrollElement: () => scroller,
    estimateSize: () => estimateSize,
    gap,
    overscan,
    enabled: count > wholeUpTo,
    scrollMargin: margin,
    getItemKey,
    rangeExtractor,
    // A scroll is drawn with the next frame, not forced through inside the scroll event.
    useFlushSync: false,
  });
  return { listRef, virtualizer, whole: count <= wholeUpTo };
}

// The row that holds the focus. Scrolled out of the window it would leave the page and take the
// focus with it, to the document's body; so it is kept drawn until the focus leaves the list.
function useFocusedRow(listRef: RefObject<Element | null>, whole: boolean): number | null {
  const [focused, setFocused] = useState<number | null>(null);
  useEffect(() => {
    const list = listRef.current;
    if (list === null || whole) return;
    const rowOf = (node: EventTarget | null) => {
      const row = node instanceof Element ? node.closest("[data-index]") : null;
      return row !== null && list.contains(row) ? Number(row.getAttribute("data-index")) : null;
    };
    const onFocusIn = (event: Event) => setFocused(rowOf(event.target));
    // A window that loses the focus keeps its focused element, which must stay; only a focus
    // that has really moved out of the list lets the row go.
    const onFocusOut = (event: Event) => {
      const next = (event as FocusEvent).relatedTarget;
      if (next instanceof Node && list.contains(next)) return;
      queueMicrotask(() => {
        if (!list.contains(document.activeElement)) setFocused(null);
      });
    };
    list.addEventListener("focusin", onFocusIn);
    list.addEventListener("focusout", onFocusOut);
    return () => {
      list.removeEventListener("focusin", onFocusIn);
      list.removeEventListener("focusout", onFocusOut);
    };
  }, [listRef, whole]);
  return whole ? null : focused;
}
