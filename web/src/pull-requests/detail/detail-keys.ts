import { useNavigationStore } from "../../stores/navigation-store";
import { insideTextField, isPlainShortcut } from "../../ui/plain-shortcut";

// The preset menu of the composer is a listbox; while one is open the keys are its own.
export function overlayOpen(): boolean {
  return useNavigationStore.getState().paletteOpen || document.querySelector("[role='dialog'], [role='listbox']") !== null;
}

export function isDetailShortcut(event: KeyboardEvent): boolean {
  return isPlainShortcut(event, overlayOpen());
}

export function isApproveShortcut(event: KeyboardEvent): boolean {
  if (event.key !== "Enter" || !(event.ctrlKey || event.metaKey) || event.altKey || event.repeat) return false;
  if (event.defaultPrevented || event.isComposing || overlayOpen()) return false;
  return !insideTextField(event.target) && !insideTextField(document.activeElement);
}
