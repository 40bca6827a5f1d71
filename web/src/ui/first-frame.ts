import { useLayoutEffect, useState } from "react";

// The page's first frame with content waits for every node, style and line in it, and a list
// drawn whole puts most of them below the window's bottom edge. At the page's start, the first
// lists drawn draw only the rows a window can show; the rest follow right after the frame that
// paints them, so the same rows end up in the page, a frame later.
let holding = false;

// Called once as the page starts; nothing else holds rows back.
export function holdRowsForFirstFrame() {
  holding = true;
}

// Rows a window of `height` shows at most, with rows of at least `rowHeight`.
export function firstFrameRows(height: number, rowHeight: number): number {
  return Math.ceil(height / rowHeight) + 1;
}

// How many of `count` rows to draw now: all of them, or, during the page's first frame, those
// that fit the window. The held rows are drawn once that frame is painted.
export function useFirstFrameRows(count: number, rowHeight: number): number {
  const [limit, setLimit] = useState(() => (holding ? firstFrameRows(window.innerHeight, rowHeight) : Infinity));
  const held = count > limit;
  useLayoutEffect(() => {
    if (limit === Infinity) return;
    // The next frame paints what was just drawn; the held rows come in the task after it.
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      holding = false;
      timer = setTimeout(() => setLimit(Infinity), 0);
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [limit]);
  return held ? limit : count;
}
