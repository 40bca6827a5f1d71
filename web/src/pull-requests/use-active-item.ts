import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { PrListItemDto } from "../api/types";
import { lazyText, type LazyText } from "../i18n/text";
import { useNavigationStore } from "../stores/navigation-store";
import { isPlainShortcut } from "../ui/plain-shortcut";
import { prKey } from "../ui/pr-format";

export interface ActiveItem {
  key: string | null;
  // Kept apart from the key so that the position survives when the item leaves the list.
  index: number;
}

const START: ActiveItem = { key: null, index: 0 };

// The card that has the keyboard: j and k move it, Enter opens it. A card far from the visible
// part of the list may not be in the page; `reveal` brings it in before it takes the focus.
export function useActiveItem({
  items,
  generation,
  open,
  onOpen,
  announce,
  reveal,
}: {
  items: readonly PrListItemDto[];
  generation: number;
  open: boolean;
  onOpen: (item: PrListItemDto) => void;
  announce: (text: LazyText, debounced: boolean) => void;
  reveal: (index: number, key: string) => void;
}) {
  const [active, setActive] = useState<ActiveItem>(START);
  const indexOf = useMemo(() => new Map(items.map((item, index) => [prKey(item), index])), [items]);

  useEffect(() => setActive(START), [generation]);
  useEffect(() => {
    setActive((previous) => {
      if (items.length === 0) return previous.key === null ? previous : { ...previous, key: null };
      const found = previous.key === null ? undefined : indexOf.get(previous.key);
      if (found !== undefined) return found === previous.index ? previous : { key: previous.key, index: found };
      const index = Math.min(previous.index, items.length - 1);
      return { key: prKey(items[index]), index };
    });
  }, [items, indexOf]);

  // The window's handler reads the latest of these without being added again on every render.
  const latest = useRef({ items, indexOf, active, open, onOpen, announce, reveal });
  useEffect(() => {
    latest.current = { items, indexOf, active, open, onOpen, announce, reveal };
  });
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const key = event.key.toLowerCase();
      const now = latest.current;
      if (now.open || !["j", "k", "enter"].includes(key) || !isPlainShortcut(event, useNavigationStore.getState().paletteOpen)) return;
      const list = now.items;
      if (list.length === 0) return;
      const at = now.active.key === null ? undefined : now.indexOf.get(now.active.key);
      if (key === "enter") {
        if (at === undefined) return;
        event.preventDefault();
        now.onOpen(list[at]);
        return;
      }
      event.preventDefault();
      const from = at ?? Math.min(now.active.index, list.length - 1);
      const next = Math.min(list.length - 1, Math.max(0, from + (key === "j" ? 1 : -1)));
      const item = list[next];
      const nextKey = prKey(item);
      const moved = { key: nextKey, index: next };
      latest.current.active = moved;
      setActive(moved);
      now.announce(lazyText("common.message.prValueValueSelected", { p0: item.id, p1: item.title }), true);
      now.reveal(next, nextKey);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);

  const focusItem = useCallback(
    (key: string) => {
      const index = indexOf.get(key);
      if (index !== undefined) setActive((previous) => (previous.key === key ? previous : { key, index }));
    },
    [indexOf],
  );
  return { active, focusItem };
}
