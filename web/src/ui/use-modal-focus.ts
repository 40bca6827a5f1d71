import { useEffect, useState, type RefObject } from "react";

const FIELDS = "input:not([disabled]), textarea:not([disabled]), select:not([disabled])";
const FOCUSABLE = `${FIELDS}, button:not([disabled]), a[href], [tabindex]:not([tabindex="-1"])`;

// A modal takes the focus when it opens (its first field, else its first control) and gives it
// back to what had it, once it closes with the focus nowhere in particular.
export function useModalFocus(panel: RefObject<HTMLElement | null>): void {
  // Read while rendering, before a field of the modal can take the focus by itself.
  const [opener] = useState(() => {
    const before = document.activeElement;
    return before instanceof HTMLElement && before !== document.body ? before : null;
  });
  useEffect(() => {
    const node = panel.current;
    if (node && !node.contains(document.activeElement)) {
      (node.querySelector<HTMLElement>(FIELDS) ?? node.querySelector<HTMLElement>(FOCUSABLE))?.focus();
    }
    return () => {
      const now = document.activeElement;
      const lost = now === null || now === document.body || (node?.contains(now) ?? false);
      if (lost && opener?.isConnected && !opener.matches(":disabled")) opener.focus();
    };
  }, [panel, opener]);
}
