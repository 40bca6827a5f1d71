import { useCallback, useEffect, useMemo, useRef } from "react";
import type { PrListItemDto } from "../api/types";
import type { PrListSource } from "../data/pr-list-reads";
import { pairId, type BatchPair } from "./batch/batch-controller";
import { useBatchApproval } from "./batch/use-batch-approval";

const NO_PAIRS: readonly BatchPair[] = [];

// The batch approval as the list meets it: the pairs it may pick from, Escape to leave the
// picking, the focus back on "Select PRs" afterwards, and the selection the cards show.
export function useListBatch(source: PrListSource, items: readonly PrListItemDto[]) {
  const batch = useBatchApproval(source);
  const { controller } = batch;
  const phase = batch.state.phase;

  // Only what is picked from needs the pairs: a long list does not make them each time it comes in.
  const selecting = phase === "selecting";
  const activePairs = useMemo(
    () => (selecting ? items.filter((item) => item.status === "active").map((item) => ({ repoId: item.repoId, prId: item.id })) : NO_PAIRS),
    [items, selecting],
  );
  useEffect(() => {
    if (selecting) controller.listChanged(activePairs);
  }, [selecting, activePairs, controller]);

  useEffect(() => {
    if (phase !== "selecting") return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || document.querySelector('[role="dialog"]')) return;
      controller.reset();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [phase, controller]);

  const selectPrsRef = useRef<HTMLButtonElement>(null);
  const previousPhase = useRef(phase);
  useEffect(() => {
    const left = previousPhase.current;
    previousPhase.current = phase;
    if (phase !== "idle" || (left !== "selecting" && left !== "finished")) return;
    if (document.activeElement === null || document.activeElement === document.body) selectPrsRef.current?.focus();
  }, [phase]);

  // Opening a pull request ends what the batch was doing: a run stops, a confirmation is cancelled.
  const leave = useCallback(() => {
    if (phase === "running") controller.stop();
    else if (phase === "preparing" || phase === "confirming") controller.cancel();
  }, [phase, controller]);

  const selected = batch.state.selected;
  const onToggle = useCallback((item: PrListItemDto) => controller.toggle({ repoId: item.repoId, prId: item.id }), [controller]);
  const selection = useMemo(() => {
    if (phase !== "selecting") return undefined;
    const ids = new Set(selected.map(pairId));
    return { isSelected: (item: PrListItemDto) => ids.has(pairId({ repoId: item.repoId, prId: item.id })), onToggle };
  }, [phase, selected, onToggle]);

  return { batch, activePairs, selectPrsRef, leave, selection };
}
