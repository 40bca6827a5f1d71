import { useCallback, useEffect, useRef, useState } from "react";
import type { LazyText } from "../i18n/text";

export const ANNOUNCE_DEBOUNCE_MS = 120;

// Key-driven texts wait briefly so that a held key does not flood the screen reader; a text
// said at once cancels any that is still waiting.
export function useAnnouncer() {
  const [announcement, setAnnouncement] = useState<LazyText | null>(null);
  const pending = useRef<ReturnType<typeof setTimeout> | null>(null);

  const cancel = useCallback(() => {
    if (pending.current !== null) clearTimeout(pending.current);
    pending.current = null;
  }, []);

  const announce = useCallback(
    (text: LazyText | null, debounced = false) => {
      cancel();
      if (!debounced) {
        setAnnouncement(text);
        return;
      }
      pending.current = setTimeout(() => {
        pending.current = null;
        setAnnouncement(text);
      }, ANNOUNCE_DEBOUNCE_MS);
    },
    [cancel],
  );

  useEffect(() => cancel, [cancel]);
  return { announcement, announce };
}
