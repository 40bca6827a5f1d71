import { useVirtualizer } from "@tanstack/react-virtual";
import { useEffect, useMemo, useRef } from "react";
import { cn } from "../../ui/cn";
import { diffRows, hunkHeaderText, LINE_MARKS } from "./diff-rows";
import type { FileDiffDto } from "../../api/review-types";

const ROW_ESTIMATE_PX = 20;
const OVERSCAN_ROWS = 20;

// Only the rows in view are in the page, so a file of many thousand lines stays responsive.
export function DiffViewer({ diff, activeHunk }: { diff: FileDiffDto; activeHunk: number }) {
  const rows = useMemo(() => diffRows(diff), [diff]);
  const scrollRef = useRef<HTMLDivElement>(null);
  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => ROW_ESTIMATE_PX,
    overscan: OVERSCAN_ROWS,
  });

  const activeHeader = useMemo(() => rows.findIndex((row) => row.kind === "hunk" && row.hunk === activeHunk), [rows, activeHunk]);
  useEffect(() => {
    if (activeHeader >= 0) virtualizer.scrollToIndex(activeHeader, { align: "center" });
  }, [activeHeader, diff.path, virtualizer]);

  const items = virtualizer.getVirtualItems();
  const before = items.length > 0 ? items[0].start : 0;
  const after = items.length > 0 ? virtualizer.getTotalSize() - items[items.length - 1].end : 0;

  return (
    // The box needs a height of its own: sized by its rows, it would start at zero and the
    // virtualiser would then show none.
    // A long line is reached by scrolling sideways: the box takes the focus for the arrow keys.
    <div
      ref={scrollRef}
      data-testid="diff-scroll"
      role="region"
      aria-label={diff.path}
      // eslint-disable-next-line jsx-a11y/no-noninteractive-tabindex -- a scrolling region: the keyboard reaches a long line by scrolling it
      tabIndex={0}
      className="overflow-auto rounded-lg border border-border focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring"
      style={{ height: `min(70vh, ${virtualizer.getTotalSize() + 2}px)` }}
    >
      <table className="editor-text w-max min-w-full border-collapse">
        <tbody>
          {before > 0 && <tr aria-hidden="true" style={{ height: before }} />}
          {items.map((item) => {
            const row = rows[item.index];
            if (row.kind === "hunk") {
              const current = row.hunk === activeHunk;
              return (
                <tr
                  key={item.key}
                  ref={virtualizer.measureElement}
                  data-index={item.index}
                  data-hunk={row.hunk}
                  aria-current={current ? "true" : undefined}
                  className={cn("bg-muted text-muted-foreground", current && "outline outline-2 -outline-offset-2 outline-ring")}
                >
                  <td colSpan={3} className="px-3 py-0.5">
                    {hunkHeaderText(row)}
                  </td>
                </tr>
              );
            }
            return (
              <tr
                key={item.key}
                ref={virtualizer.measureElement}
                data-index={item.index}
                data-kind={row.kind}
                data-testid={`diff-line-${row.kind}`}
                className={cn(row.kind === "added" && "bg-success-tint/12", row.kind === "deleted" && "bg-destructive-tint/12")}
              >
                <td className="w-12 select-none px-2 text-right text-subtle-foreground">{row.oldNumber ?? ""}</td>
                <td className="w-12 select-none px-2 text-right text-subtle-foreground">{row.newNumber ?? ""}</td>
                <td className="whitespace-pre px-2">{`${LINE_MARKS[row.kind]}${row.content}`}</td>
              </tr>
            );
          })}
          {after > 0 && <tr aria-hidden="true" style={{ height: after }} />}
        </tbody>
      </table>
    </div>
  );
}
