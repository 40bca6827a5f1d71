const TEXT_FIELDS = "input, textarea, select, [contenteditable=''], [contenteditable='true'], [contenteditable='plaintext-only']";

export function insideTextField(node: EventTarget | Element | null): boolean {
  return node instanceof Element && node.closest(TEXT_FIELDS) !== null;
}

// A single-key shortcut counts only when it cannot be typing, a chord, or meant for an open
// palette or dialog.
export function isPlainShortcut(event: KeyboardEvent, paletteOpen: boolean): boolean {
  if (event.defaultPrevented || event.isComposing || event.keyCode === 229) return false;
  if (event.metaKey || event.ctrlKey || event.altKey) return false;
  if (paletteOpen || document.querySelector("[role='dialog']") !== null) return false;
  return !insideTextField(event.target) && !insideTextField(document.activeElement);
}
