import { useEffect, useState } from "react";
import { isUnfinished } from "../data/pipeline-polling";
import type { Run } from "../api/pipeline-types";

// Ticks every second only while the run is unfinished; finished cards render once.
export function useRunClock(run: Run | null): number {
  const [now, setNow] = useState(() => Date.now());
  const unfinished = isUnfinished(run);
  useEffect(() => {
    setNow(Date.now());
    if (!unfinished) return;
    const tick = () => setNow(Date.now());
    const timer = window.setInterval(tick, 1_000);
    const onVisible = () => document.visibilityState === "visible" && tick();
    document.addEventListener("visibilitychange", onVisible);
    return () => {
      window.clearInterval(timer);
      document.removeEventListener("visibilitychange", onVisible);
    };
  }, [unfinished, run?.id, run?.startedAt, run?.finishedAt]);
  return now;
}
