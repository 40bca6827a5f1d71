import { useLayoutEffect, useState, type RefObject } from "react";

// The page's first frame with content waits for every node, style and line in it, and a list
// drawn whole puts most of them below the window's bottom edge. At the page's start, the first
// lists drawn draw only the rows a window can show; the rest follow right after the frame that
// paints them, so the same rows end up in the page, a frame later.
let holding = false;

// Called once as the page starts; nothing else holds rows back.
export function holdRowsForFirstFrame() {
  holding = true;
}

// Rows that fill `height` at most, with rows of at least `rowHeight`.
export function firstFrameRows(height: number, rowHeight: number): number {
  return Math.ceil(Math.max(0, height) / rowHeight) + 1;
}

// The heights a list's rows are drawn with: `least` is what no row is lower than, `usual` what a
// row mostly measures and `usualTop` how far down the window the list mostly starts.
export interface RowHeights {
  least: number;
  usual: number;
  usualTop: number;
}

// How many of `count` rows to draw now: all of them, or, during the page's first frame, those
// that reach from the list's top to the window's bottom edge. The held rows are drawn once that
// frame is painted.
export function useFirstFrameRows(count: number, heights: RowHeights, list: RefObject<HTMLElement | null>): number {
  // A guess from the usual heights, which the first layout checks: a guess that falls short is
  // made good before the frame is painted, by a second drawing of the rows that fill the rest
  // with rows of the least height. The rows a frame draws cost most of its time, and a guess of
  // the least heights from the window's top draws half again as many as the window shows.
  const [limit, setLimit] = useState(() =>
    holding ? firstFrameRows(window.innerHeight - heights.usualTop, heights.usual) : Infinity,
  );
  const held = count > limit;
  useLayoutEffect(() => {
    if (limit === Infinity) return;
    if (held) {
      const bottom = list.current?.getBoundingClientRect().bottom ?? 0;
      if (bottom < window.innerHeight) {
        // Drawn again at once, before the frame: the rows that fill the rest of the window.
        setLimit(limit + firstFrameRows(window.innerHeight - bottom, heights.least));
        return;
      }
    }
    // The first frame is painted before the second one starts: the held rows come in the
    // task after that, not in one that runs ahead of the painting.
    let timer: ReturnType<typeof setTimeout> | undefined;
    let frame = requestAnimationFrame(() => {
      holding = false;
      frame = requestAnimationFrame(() => {
        timer = setTimeout(() => setLimit(Infinity), 0);
      });
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [limit, held, list, heights.least]);
  return held ? limit : count;
}
