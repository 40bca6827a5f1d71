import { useCallback, useEffect, useRef, useState, useSyncExternalStore } from "react";
import { useLocale } from "../i18n/locale-store";
import { resolveText, type LazyText } from "../i18n/text";

export const ANNOUNCE_DEBOUNCE_MS = 120;

// The text of the live region, kept outside React's state: a new text draws the region (and
// whoever asks for the text), not the whole view around it.
export interface Announcements {
  get(): LazyText | null;
  subscribe(listener: () => void): () => void;
}

// Key-driven texts wait briefly so that a held key does not flood the screen reader; a text
// said at once cancels any that is still waiting.
export function useAnnouncer() {
  const [store] = useState(() => {
    let text: LazyText | null = null;
    const listeners = new Set<() => void>();
    return {
      get: () => text,
      set(next: LazyText | null) {
        if (next === text) return;
        text = next;
        for (const listener of listeners) listener();
      },
      subscribe(listener: () => void) {
        listeners.add(listener);
        return () => listeners.delete(listener);
      },
    };
  });
  const pending = useRef<ReturnType<typeof setTimeout> | null>(null);

  const cancel = useCallback(() => {
    if (pending.current !== null) clearTimeout(pending.current);
    pending.current = null;
  }, []);

  const announce = useCallback(
    (text: LazyText | null, debounced = false) => {
      cancel();
      if (!debounced) {
        store.set(text);
        return;
      }
      pending.current = setTimeout(() => {
        pending.current = null;
        store.set(text);
      }, ANNOUNCE_DEBOUNCE_MS);
    },
    [cancel, store],
  );

  useEffect(() => cancel, [cancel]);
  return { announcements: store as Announcements, announce };
}

// The current text, for a component that shows it or hands it on.
export function useAnnouncement(announcements: Announcements): LazyText | null {
  return useSyncExternalStore(announcements.subscribe, announcements.get);
}

// The view's polite live region.
export function LiveRegion({ announcements, testId }: { announcements: Announcements; testId: string }) {
  useLocale();
  const text = useAnnouncement(announcements);
  return (
    <div role="status" aria-live="polite" aria-atomic="true" data-testid={testId} className="sr-only">
      {resolveText(text)}
    </div>
  );
}
