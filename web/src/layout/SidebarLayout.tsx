import { useEffect, useReducer, useRef, type KeyboardEvent, type PointerEvent, type ReactNode } from "react";
import { useLocale } from "../i18n/locale-store";
import { translate } from "../i18n/text";
import { cn } from "../ui/cn";
import {
  clampToBounds,
  COLLAPSED_WIDTH,
  collapsedWidth,
  defaultSidebarWidth,
  dragTarget,
  KEY_STEP,
  KEY_STEP_LARGE,
  KEY_STORE_DELAY_MS,
  sidebarWidthBounds,
  type DragTarget,
} from "./sidebar-geometry";
import { clearSidebarWidthPreference, readSidebarWidthPreference, saveSidebarWidthPreference } from "./sidebar-preference";

interface Adjustment {
  mode: "pointer" | "keyboard";
  startPreferred: number | null;
  startWidth: number;
  startCollapsed: boolean;
  startX: number;
  lastX: number;
  pointerId: number;
}

interface Model {
  preferred: number | null;
  collapsed: boolean;
  remembered: number;
  preview: DragTarget | null;
  layoutWidth: number;
  windowWidth: number;
  storeFailed: boolean;
  helpHidden: boolean;
  hovered: boolean;
  keyboardFocus: boolean;
}

function initialModel(): Model {
  const stored = readSidebarWidthPreference();
  const windowWidth = window.innerWidth;
  return {
    preferred: stored.widthPx,
    collapsed: stored.collapsed,
    remembered: stored.widthPx ?? defaultSidebarWidth(windowWidth),
    preview: null,
    layoutWidth: windowWidth,
    windowWidth,
    storeFailed: false,
    helpHidden: false,
    hovered: false,
    keyboardFocus: false,
  };
}

function geometry(m: Model) {
  const bounds = sidebarWidthBounds(m.layoutWidth);
  const collapsed = m.preview ? m.preview.collapsed : m.collapsed;
  const expanded = clampToBounds(m.preview?.width ?? m.preferred ?? defaultSidebarWidth(m.windowWidth), bounds);
  return { bounds, collapsed, width: collapsed ? collapsedWidth(m.layoutWidth) : expanded };
}

export interface SidebarLayoutProps {
  sidebar: ReactNode | ((collapsed: boolean) => ReactNode);
  children: ReactNode;
}

export function SidebarLayout({ sidebar, children }: SidebarLayoutProps) {
  useLocale();
  // Pointer and key handlers run between renders; they read and write this one model.
  const model = useRef<Model | null>(null);
  model.current ??= initialModel();
  const [, render] = useReducer((n: number) => n + 1, 0);
  const adjustment = useRef<Adjustment | null>(null);
  const frame = useRef<number | null>(null);
  const keyTimer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const savedCursor = useRef<{ cursor: string; userSelect: string } | null>(null);
  const row = useRef<HTMLDivElement>(null);
  const handle = useRef<HTMLDivElement>(null);

  const m = model.current;
  const { bounds, collapsed, width } = geometry(m);
  // While expanded, a later expand returns to the width last shown.
  if (!collapsed && !m.preview && m.remembered !== width) m.remembered = width;

  const update = (patch: Partial<Model>) => {
    Object.assign(model.current!, patch);
    render();
  };
  const store = (w: number, c: boolean) => update({ storeFailed: !saveSidebarWidthPreference(w, c) });

  const restoreDocument = () => {
    if (!savedCursor.current) return;
    document.body.style.cursor = savedCursor.current.cursor;
    document.body.style.userSelect = savedCursor.current.userSelect;
    savedCursor.current = null;
  };

  const releaseCapture = (pointerId: number) => {
    try {
      if (handle.current?.hasPointerCapture(pointerId)) handle.current.releasePointerCapture(pointerId);
    } catch {
      // Already released.
    }
  };

  const endPointer = (a: Adjustment) => {
    if (frame.current !== null) cancelAnimationFrame(frame.current);
    frame.current = null;
    adjustment.current = null;
    restoreDocument();
    releaseCapture(a.pointerId);
  };

  const cancelAdjustment = () => {
    const a = adjustment.current;
    if (!a) return;
    if (a.mode === "pointer") endPointer(a);
    else {
      if (keyTimer.current !== null) clearTimeout(keyTimer.current);
      keyTimer.current = null;
      adjustment.current = null;
    }
    update({ preferred: a.startPreferred, collapsed: a.startCollapsed, preview: null });
  };

  const storeKeyboard = () => {
    const a = adjustment.current;
    if (!a || a.mode !== "keyboard") return;
    if (keyTimer.current !== null) clearTimeout(keyTimer.current);
    keyTimer.current = null;
    adjustment.current = null;
    const current = model.current!;
    if (current.preferred !== null) store(current.preferred, current.collapsed);
  };

  const targetOf = (x: number, a: Adjustment) =>
    dragTarget(x, { x: a.startX, width: a.startWidth, collapsed: a.startCollapsed }, model.current!.remembered, geometry(model.current!).bounds);

  const onPointerDown = (event: PointerEvent<HTMLDivElement>) => {
    if (event.button !== 0 || !event.isPrimary || adjustment.current?.mode === "pointer") return;
    storeKeyboard();
    try {
      event.currentTarget.setPointerCapture(event.pointerId);
    } catch {
      return;
    }
    event.currentTarget.focus();
    const current = model.current!;
    adjustment.current = {
      mode: "pointer",
      startPreferred: current.preferred,
      startWidth: geometry(current).width,
      startCollapsed: current.collapsed,
      startX: event.clientX,
      lastX: event.clientX,
      pointerId: event.pointerId,
    };
    savedCursor.current = { cursor: document.body.style.cursor, userSelect: document.body.style.userSelect };
    document.body.style.cursor = "col-resize";
    document.body.style.userSelect = "none";
    render();
  };

  const onPointerMove = (event: PointerEvent<HTMLDivElement>) => {
    const a = adjustment.current;
    if (a?.mode !== "pointer" || a.pointerId !== event.pointerId) return;
    a.lastX = event.clientX;
    frame.current ??= requestAnimationFrame(() => {
      frame.current = null;
      if (adjustment.current === a) update({ preview: targetOf(a.lastX, a) });
    });
  };

  const onPointerUp = (event: PointerEvent<HTMLDivElement>) => {
    const a = adjustment.current;
    if (a?.mode !== "pointer" || a.pointerId !== event.pointerId) return;
    const target = targetOf(event.clientX, a);
    endPointer(a);
    const current = model.current!;
    const changed = target.collapsed !== a.startCollapsed || (!target.collapsed && target.width !== a.startWidth);
    if (!changed) update({ preview: null });
    else if (target.collapsed) {
      const remembered = a.startCollapsed ? current.remembered : a.startWidth;
      update({ preview: null, collapsed: true, remembered });
      store(remembered, true);
    } else {
      update({ preview: null, collapsed: false, remembered: target.width, preferred: target.width });
      store(target.width, false);
    }
  };

  const onPointerLost = (event: PointerEvent<HTMLDivElement>) => {
    const a = adjustment.current;
    if (a?.mode === "pointer" && a.pointerId === event.pointerId) cancelAdjustment();
  };

  const reset = () => {
    const a = adjustment.current;
    if (a?.mode === "pointer") endPointer(a);
    if (keyTimer.current !== null) clearTimeout(keyTimer.current);
    keyTimer.current = null;
    adjustment.current = null;
    const current = model.current!;
    update({ preferred: null, preview: null, collapsed: false, remembered: defaultSidebarWidth(current.windowWidth) });
    update({ storeFailed: !clearSidebarWidthPreference() });
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.ctrlKey || event.altKey || event.metaKey) return;
    const key = event.key;
    if (key === "Escape") {
      cancelAdjustment();
      update({ helpHidden: true });
      return;
    }
    if (key === "Enter") {
      event.preventDefault();
      reset();
      return;
    }
    if (key !== "ArrowLeft" && key !== "ArrowRight" && key !== "Home" && key !== "End") return;
    let start = geometry(model.current!).width;
    if (adjustment.current?.mode === "pointer") {
      start = adjustment.current.startWidth;
      cancelAdjustment();
    }
    const current = model.current!;
    const before = { preferred: current.preferred, collapsed: current.collapsed };
    const b = geometry(current).bounds;
    if (current.collapsed) {
      if (key !== "ArrowRight" && key !== "End") return;
      const w = key === "End" ? b.maximum : clampToBounds(current.remembered, b);
      update({ remembered: w, preferred: w, collapsed: false });
    } else if (key === "ArrowLeft" && start <= b.minimum) {
      update({ collapsed: true, remembered: start });
    } else {
      const step = event.shiftKey ? KEY_STEP_LARGE : KEY_STEP;
      const next = key === "ArrowLeft" ? start - step : key === "ArrowRight" ? start + step : key === "Home" ? b.minimum : b.maximum;
      const w = clampToBounds(next, b);
      update({ remembered: w, preferred: w });
    }
    event.preventDefault();
    adjustment.current ??= {
      mode: "keyboard",
      startPreferred: before.preferred,
      startWidth: start,
      startCollapsed: before.collapsed,
      startX: 0,
      lastX: 0,
      pointerId: -1,
    };
    if (keyTimer.current !== null) clearTimeout(keyTimer.current);
    keyTimer.current = setTimeout(storeKeyboard, KEY_STORE_DELAY_MS);
  };

  // Handlers registered once reach the latest closures through this ref.
  const latest = useRef({ cancelAdjustment, storeKeyboard });
  latest.current = { cancelAdjustment, storeKeyboard };

  useEffect(() => {
    let first = true;
    const observer = new ResizeObserver((entries) => {
      const next = entries[entries.length - 1]?.contentRect.width;
      if (next === undefined) return;
      const changed = next !== model.current!.layoutWidth;
      if (!first && changed && adjustment.current?.mode === "pointer") latest.current.cancelAdjustment();
      first = false;
      if (changed) update({ layoutWidth: next });
    });
    if (row.current) observer.observe(row.current);
    const onResize = () => update({ windowWidth: window.innerWidth });
    const onBlur = () => {
      if (adjustment.current?.mode === "pointer") latest.current.cancelAdjustment();
      latest.current.storeKeyboard();
    };
    window.addEventListener("resize", onResize);
    window.addEventListener("blur", onBlur);
    return () => {
      observer.disconnect();
      window.removeEventListener("resize", onResize);
      window.removeEventListener("blur", onBlur);
      if (adjustment.current?.mode === "pointer") latest.current.cancelAdjustment();
      latest.current.storeKeyboard();
    };
    // Registered once: the model lives in a ref and the handlers are read through `latest`.
  }, []);

  const dragging = adjustment.current?.mode === "pointer";
  const help = translate("sidebar.resizeHelp");
  const showHelp = !m.helpHidden && (m.hovered || m.keyboardFocus);

  return (
    <div ref={row} className="relative flex min-h-0 flex-1">
      {/* The handle and its help belong with the sidebar they resize, inside one landmark. */}
      <aside className="flex shrink-0">
        <div
          data-sidebar-collapsed={collapsed}
          style={{ width }}
          className={cn("shrink-0 overflow-hidden", !dragging && "motion-safe:transition-[width] motion-safe:duration-150")}
        >
          {typeof sidebar === "function" ? sidebar(collapsed) : sidebar}
        </div>
        {/* eslint-disable-next-line jsx-a11y/no-noninteractive-element-interactions -- a focusable separator is the sidebar's resize handle: it takes keys and the pointer */}
        <div
          ref={handle}
          role="separator"
          // eslint-disable-next-line jsx-a11y/no-noninteractive-tabindex -- a focusable separator is the sidebar's resize handle
          tabIndex={0}
          aria-orientation="vertical"
          aria-controls="workspace-sidebar"
          aria-label={translate("sidebar.resizeLabel")}
          aria-describedby="sidebar-resize-help"
          aria-valuemin={Math.min(COLLAPSED_WIDTH, bounds.minimum)}
          aria-valuemax={bounds.maximum}
          aria-valuenow={width}
          aria-valuetext={translate(collapsed ? "sidebar.collapsedValue" : "sidebar.widthValue", { p0: width })}
          aria-disabled={bounds.maximum <= COLLAPSED_WIDTH || undefined}
          title={help}
          onPointerDown={onPointerDown}
          onPointerMove={onPointerMove}
          onPointerUp={onPointerUp}
          onPointerCancel={onPointerLost}
          onLostPointerCapture={onPointerLost}
          onPointerEnter={() => update({ hovered: true, helpHidden: false })}
          onPointerLeave={() => update({ hovered: false })}
          onFocus={(event) => update({ keyboardFocus: event.currentTarget.matches(":focus-visible"), helpHidden: false })}
          onBlur={() => {
            update({ keyboardFocus: false });
            storeKeyboard();
          }}
          onKeyDown={onKeyDown}
          onDoubleClick={reset}
          className="group relative w-2 shrink-0 cursor-col-resize touch-none outline-none"
        >
          <span
            aria-hidden="true"
            className={cn(
              "absolute inset-y-0 left-1/2 w-px -translate-x-1/2 bg-border transition-colors",
              "group-hover:bg-ring/60 group-focus-visible:bg-ring",
              dragging && "bg-ring",
            )}
          />
          {showHelp && (
            <span
              aria-hidden="true"
              className="pointer-events-none absolute top-1/2 left-3 z-30 w-64 -translate-y-1/2 rounded-md border border-secondary bg-popover p-2 text-xs text-popover-foreground shadow-lg"
            >
              {help}
            </span>
          )}
        </div>
        <span id="sidebar-resize-help" className="sr-only">
          {help}
        </span>
      </aside>
      {m.storeFailed && (
        <p role="status" className="fixed bottom-3 left-3 z-40 rounded-md bg-warning-toast px-3 py-1.5 text-xs text-warning-soft-foreground shadow">
          {translate("sidebar.saveFailed")}
        </p>
      )}
      <div className="flex min-w-0 flex-1 flex-col">{children}</div>
    </div>
  );
}
