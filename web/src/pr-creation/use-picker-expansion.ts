import { useEffect, type RefObject } from "react";

// An open picker takes the focus into its search field and closes on a press outside its card.
export function usePickerExpansion(expanded: boolean, onExpandedChange: (expanded: boolean) => void, card: RefObject<HTMLElement | null>, field: RefObject<HTMLInputElement | null>) {
  useEffect(() => {
    if (!expanded) return;
    const frame = requestAnimationFrame(() => field.current?.focus());
    const outside = (event: PointerEvent) => {
      if (!card.current?.contains(event.target as Node)) onExpandedChange(false);
    };
    document.addEventListener("pointerdown", outside);
    return () => {
      cancelAnimationFrame(frame);
      document.removeEventListener("pointerdown", outside);
    };
  }, [expanded, onExpandedChange, card, field]);
}
