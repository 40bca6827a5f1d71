import { useLayoutEffect, useState, type CSSProperties, type ReactNode } from "react";
import { useVirtualRows } from "../ui/virtual-rows";

const CARD_MIN_PX = 300;
const GAP_PX = 12;
// A card with its name, path, latest run and buttons.
const CARD_ROW_PX = 190;
const WHOLE_UP_TO = 200;
const COLUMNS: CSSProperties = { gridTemplateColumns: `repeat(auto-fit, minmax(min(100%, ${CARD_MIN_PX}px), 1fr))` };

interface PipelineGridProps<T> {
  items: readonly T[];
  itemKey: (item: T) => number;
  renderItem: (item: T) => ReactNode;
}

// The cards in as many columns as fit; a long list draws only the rows of cards near the view,
// each row the same grid as the whole, so the cards keep their widths and their reading order.
export function PipelineGrid<T>({ items, itemKey, renderItem }: PipelineGridProps<T>) {
  const [columns, setColumns] = useState(1);
  const long = items.length > WHOLE_UP_TO;
  const rowCount = Math.ceil(items.length / columns);
  const { listRef, virtualizer, whole } = useVirtualRows<HTMLDivElement>({
    count: long ? rowCount : 0,
    wholeUpTo: 0,
    estimateSize: CARD_ROW_PX,
    gap: GAP_PX,
    overscan: 2,
    getItemKey: (index) => itemKey(items[index * columns]),
  });
  // The columns the whole grid would have: auto-fit gives every card at least its least width.
  useLayoutEffect(() => {
    const grid = listRef.current;
    if (!long || grid === null) return;
    const measure = () => setColumns(Math.max(1, Math.floor((grid.clientWidth + GAP_PX) / (CARD_MIN_PX + GAP_PX))));
    measure();
    const observer = typeof ResizeObserver === "undefined" ? null : new ResizeObserver(measure);
    observer?.observe(grid);
    return () => observer?.disconnect();
  }, [long, listRef]);

  if (whole) {
    return (
      <div ref={listRef} data-testid="pipeline-overview-grid" className="grid max-w-[1200px] gap-3" style={COLUMNS}>
        {items.map(renderItem)}
      </div>
    );
  }
  const margin = virtualizer.options.scrollMargin;
  return (
    <div ref={listRef} data-testid="pipeline-overview-grid" className="relative max-w-[1200px]" style={{ height: virtualizer.getTotalSize() }}>
      {virtualizer.getVirtualItems().map((row) => (
        <div
          key={row.key}
          ref={virtualizer.measureElement}
          data-index={row.index}
          className="absolute inset-x-0 top-0 grid gap-3"
          style={{ ...COLUMNS, transform: `translateY(${row.start - margin}px)` }}
        >
          {items.slice(row.index * columns, (row.index + 1) * columns).map(renderItem)}
        </div>
      ))}
    </div>
  );
}
