import { useEffect, useState } from "react";
import { isUnfinished } from "../data/pipeline-polling";
import type { Run } from "../api/pipeline-types";

const SECOND_MS = 1_000;
const MINUTE_MS = 60_000;
const DAY_MS = 86_400_000;

// How long until the times a card shows for a run started at `start` next change: its
// duration counts seconds for the first day and minutes after it. Null for a run not started:
// its texts do not change.
export function untilTextChanges(start: number, now: number): number | null {
  if (!Number.isFinite(start)) return null;
  const elapsed = Math.max(0, now - start);
  const step = elapsed < DAY_MS ? SECOND_MS : MINUTE_MS;
  return step - (elapsed % step);
}

// Wakes only when an unfinished run's texts change; finished cards render once. Each wake is
// a render and a repaint of the window, which with compositing off is painted in software.
export function useRunClock(run: Run | null): number {
  const [now, setNow] = useState(() => Date.now());
  const unfinished = isUnfinished(run);
  const start = run?.startedAt ? Date.parse(run.startedAt) : Number.NaN;
  useEffect(() => {
    if (!unfinished) {
      setNow(Date.now());
      return;
    }
    let timer: number | undefined;
    const tick = () => {
      window.clearTimeout(timer);
      const at = Date.now();
      setNow(at);
      const wait = untilTextChanges(start, at);
      timer = wait === null ? undefined : window.setTimeout(tick, wait);
    };
    tick();
    const onVisible = () => document.visibilityState === "visible" && tick();
    document.addEventListener("visibilitychange", onVisible);
    return () => {
      window.clearTimeout(timer);
      document.removeEventListener("visibilitychange", onVisible);
    };
  }, [unfinished, start, run?.id, run?.finishedAt]);
  return now;
}
