// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { SidebarLayout } from "./SidebarLayout";
import { forgetSidebarWidthMemory, SIDEBAR_WIDTH_KEY } from "./sidebar-preference";

beforeEach(() => {
  vi.useFakeTimers();
  vi.stubGlobal(
    "ResizeObserver",
    class {
      observe() {}
      disconnect() {}
    },
  );
  localStorage.clear();
  forgetSidebarWidthMemory();
  window.innerWidth = 1024;
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

function show() {
  render(<SidebarLayout sidebar={(collapsed) => <p>{collapsed ? "icons" : "full"}</p>}>main</SidebarLayout>);
  const handle = screen.getByRole("separator");
  const press = (key: string, extra: Record<string, boolean> = {}) => fireEvent.keyDown(handle, { key, ...extra });
  return { handle, press, width: () => Number(handle.getAttribute("aria-valuenow")) };
}

const stored = () => JSON.parse(localStorage.getItem(SIDEBAR_WIDTH_KEY) ?? "null");

describe("keyboard resizing", () => {
  it("steps, collapses at the minimum and expands to the remembered width", () => {
    const { press, width } = show();
    expect(width()).toBe(240);
    press("ArrowRight", { shiftKey: true });
    expect(width()).toBe(264);
    press("Home");
    expect(width()).toBe(192);
    press("ArrowLeft");
    expect(width()).toBe(64);
    expect(screen.getByText("icons")).toBeTruthy();
    press("ArrowRight");
    expect(width()).toBe(192);
    press("End");
    expect(width()).toBe(400);
  });

  it("stores once after a burst of keys, and Escape before that restores the start", () => {
    const { press, width } = show();
    press("ArrowRight");
    press("ArrowRight");
    act(() => void vi.advanceTimersByTime(249));
    expect(stored()).toBeNull();
    act(() => void vi.advanceTimersByTime(1));
    expect(stored()).toEqual({ version: 2, widthPx: 256, collapsed: false });
    press("ArrowRight");
    press("Escape");
    expect(width()).toBe(256);
    act(() => void vi.advanceTimersByTime(1000));
    expect(stored()).toEqual({ version: 2, widthPx: 256, collapsed: false });
  });

  it("forgets the chosen width on Enter", () => {
    localStorage.setItem(SIDEBAR_WIDTH_KEY, JSON.stringify({ version: 2, widthPx: 300, collapsed: true }));
    const { press, width } = show();
    expect(width()).toBe(64);
    press("Enter");
    expect(width()).toBe(240);
    expect(localStorage.getItem(SIDEBAR_WIDTH_KEY)).toBeNull();
  });

  it("ignores keys with a modifier", () => {
    const { press, width } = show();
    press("ArrowRight", { ctrlKey: true });
    expect(width()).toBe(240);
  });
});
