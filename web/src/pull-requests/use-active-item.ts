import { useCallback, useEffect, useRef, useState, useSyncExternalStore } from "react";
import type { PrListItemDto } from "../api/types";
import { lazyText, type LazyText } from "../i18n/text";
import { useNavigationStore } from "../stores/navigation-store";
import { isPlainShortcut } from "../ui/plain-shortcut";
import { prKeyIndex } from "../ui/pr-format";

export interface ActiveItem {
  key: string | null;
  // Kept apart from the key so that the position survives when the item leaves the list.
  index: number;
}

const START: ActiveItem = { key: null, index: 0 };

// Held outside React's state so that a move draws the cards that read it, not the whole view.
export interface ActiveItemStore {
  get(): ActiveItem;
  set(update: ActiveItem | ((previous: ActiveItem) => ActiveItem)): void;
  subscribe(listener: () => void): () => void;
}

function createActiveItemStore(): ActiveItemStore {
  let state = START;
  const listeners = new Set<() => void>();
  return {
    get: () => state,
    set(update) {
      const next = typeof update === "function" ? update(state) : update;
      if (next === state) return;
      state = next;
      for (const listener of listeners) listener();
    },
    subscribe(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

// The key of the active card, for a component that draws by it.
export function useActiveKey(store: ActiveItemStore): string | null {
  return useSyncExternalStore(store.subscribe, () => store.get().key);
}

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
  const [store] = useState(createActiveItemStore);
  const setActive = store.set;
  const keys = prKeyIndex(items);

  useEffect(() => setActive(START), [generation, setActive]);
  useEffect(() => {
    setActive((previous) => {
      if (items.length === 0) return previous.key === null ? previous : { ...previous, key: null };
      const found = previous.key === null ? undefined : keys.indexOf(previous.key);
      if (found !== undefined) return found === previous.index ? previous : { key: previous.key, index: found };
      const index = Math.min(previous.index, items.length - 1);
      return { key: keys.keyAt(index), index };
    });
  }, [items, keys, setActive]);

  // The window's handler reads the latest of these without being added again on every render.
  const latest = useRef({ items, keys, open, onOpen, announce, reveal });
  useEffect(() => {
    latest.current = { items, keys, open, onOpen, announce, reveal };
  });
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const key = event.key.toLowerCase();
      const now = latest.current;
      if (now.open || !["j", "k", "enter"].includes(key) || !isPlainShortcut(event, useNavigationStore.getState().paletteOpen)) return;
      const list = now.items;
      if (list.length === 0) return;
      const active = store.get();
      const at = active.key === null ? undefined : now.keys.indexOf(active.key);
      if (key === "enter") {
        if (at === undefined) return;
        event.preventDefault();
        now.onOpen(list[at]);
        return;
      }
      event.preventDefault();
      const from = at ?? Math.min(active.index, list.length - 1);
      const next = Math.min(list.length - 1, Math.max(0, from + (key === "j" ? 1 : -1)));
      const item = list[next];
      const nextKey = now.keys.keyAt(next);
      setActive({ key: nextKey, index: next });
      now.announce(lazyText("common.message.prValueValueSelected", { p0: item.id, p1: item.title }), true);
      now.reveal(next, nextKey);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [store, setActive]);

  const focusItem = useCallback(
    (key: string) => {
      const index = keys.indexOf(key);
      if (index !== undefined) setActive((previous) => (previous.key === key ? previous : { key, index }));
    },
    [keys, setActive],
  );
  // The card of `key`, brought into the page and focused; false when the list has no such card.
  const revealKey = useCallback(
    (key: string) => {
      const index = keys.indexOf(key);
      if (index === undefined) return false;
      reveal(index, key);
      return true;
    },
    [keys, reveal],
  );
  return { store, focusItem, revealKey };
}
