export const SIDEBAR_MIN_WIDTH = 192;
export const SIDEBAR_MAX_WIDTH = 400;
export const HANDLE_RESERVE = 8;
export const MAIN_AREA_RESERVE = 400;
export const WIDE_WINDOW = 960;
export const COLLAPSED_WIDTH = 64;
export const COLLAPSE_DISTANCE = 32;
export const KEY_STEP = 8;
export const KEY_STEP_LARGE = 24;
export const KEY_STORE_DELAY_MS = 250;

export interface Bounds {
  minimum: number;
  maximum: number;
}

export function sidebarWidthBounds(layoutWidth: number): Bounds {
  const available = Math.max(0, Math.round(layoutWidth) - HANDLE_RESERVE);
  const minimum = Math.min(SIDEBAR_MIN_WIDTH, available);
  return { minimum, maximum: Math.max(minimum, Math.min(SIDEBAR_MAX_WIDTH, available - MAIN_AREA_RESERVE)) };
}

export function defaultSidebarWidth(windowWidth: number): number {
  return windowWidth >= WIDE_WINDOW ? 240 : 192;
}

// The maximum wins when the bounds cross.
export function clampToBounds(width: number, bounds: Bounds): number {
  return Math.min(bounds.maximum, Math.max(bounds.minimum, Math.round(width)));
}

export function collapsedWidth(layoutWidth: number): number {
  return Math.min(COLLAPSED_WIDTH, Math.max(0, Math.round(layoutWidth) - HANDLE_RESERVE));
}

export interface DragTarget {
  collapsed: boolean;
  width: number;
}

export function dragTarget(
  x: number,
  start: { x: number; width: number; collapsed: boolean },
  remembered: number,
  bounds: Bounds,
): DragTarget {
  const d = x - start.x;
  if (start.collapsed) {
    if (d < COLLAPSE_DISTANCE) return { collapsed: true, width: start.width };
    return { collapsed: false, width: clampToBounds(clampToBounds(remembered, bounds) + d - COLLAPSE_DISTANCE, bounds) };
  }
  const w = start.width + d;
  if (w < bounds.minimum - COLLAPSE_DISTANCE) return { collapsed: true, width: start.width };
  return { collapsed: false, width: clampToBounds(w, bounds) };
}
