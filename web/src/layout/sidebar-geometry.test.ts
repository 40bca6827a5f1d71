import { beforeEach, describe, expect, it } from "vitest";
import { clampToBounds, defaultSidebarWidth, dragTarget, sidebarWidthBounds } from "./sidebar-geometry";
import {
  clearSidebarWidthPreference,
  forgetSidebarWidthMemory,
  parseSidebarWidthPreference,
  readSidebarWidthPreference,
  saveSidebarWidthPreference,
  SIDEBAR_WIDTH_KEY,
} from "./sidebar-preference";

describe("sidebar bounds", () => {
  it.each([
    [700, { minimum: 192, maximum: 292 }],
    [500, { minimum: 192, maximum: 192 }],
    [100, { minimum: 92, maximum: 92 }],
    [2000, { minimum: 192, maximum: 400 }],
  ])("a layout %d wide allows %j", (width, bounds) => {
    expect(sidebarWidthBounds(width)).toEqual(bounds);
  });

  it("gives wide windows the wide default", () => {
    expect([defaultSidebarWidth(960), defaultSidebarWidth(959)]).toEqual([240, 192]);
    expect(clampToBounds(500.4, { minimum: 192, maximum: 300 })).toBe(300);
  });
});

describe("drag target", () => {
  const bounds = sidebarWidthBounds(1400);
  it.each([
    ["40 px below the minimum collapses", { x: 0, width: 192, collapsed: false }, -40, { collapsed: true }],
    ["a resize stays within the bounds", { x: 0, width: 240, collapsed: false }, 500, { collapsed: false, width: 400 }],
    ["20 px from collapsed does nothing", { x: 0, width: 64, collapsed: true }, 20, { collapsed: true }],
    ["32 px from collapsed restores the remembered width", { x: 0, width: 64, collapsed: true }, 32, { collapsed: false, width: 260 }],
  ])("%s", (_name, start, x, expected) => {
    expect(dragTarget(x, start, 260, bounds)).toMatchObject(expected);
  });
});

describe("stored sidebar width", () => {
  beforeEach(() => forgetSidebarWidthMemory());

  it.each([
    [JSON.stringify({ version: 1, widthPx: 500 }), { widthPx: 400, collapsed: false }],
    [JSON.stringify({ version: 2, widthPx: 300, collapsed: true }), { widthPx: 300, collapsed: true }],
    [JSON.stringify({ version: 2, widthPx: 300 }), { widthPx: null, collapsed: false }],
    [JSON.stringify({ version: 3, widthPx: 300, collapsed: false }), { widthPx: null, collapsed: false }],
    ["[1,2", { widthPx: null, collapsed: false }],
    [null, { widthPx: null, collapsed: false }],
  ])("%s reads as %j", (raw, expected) => {
    expect(parseSidebarWidthPreference(raw)).toEqual(expected);
  });

  it("writes version 2, keeps a memory copy and reports a refused write", () => {
    const values = new Map<string, string>();
    const storage = {
      getItem: (k: string) => values.get(k) ?? null,
      setItem: (k: string, v: string) => void values.set(k, v),
      removeItem: (k: string) => void values.delete(k),
    } as Storage;
    expect(saveSidebarWidthPreference(250.6, true, storage)).toBe(true);
    expect(JSON.parse(values.get(SIDEBAR_WIDTH_KEY)!)).toEqual({ version: 2, widthPx: 251, collapsed: true });
    values.clear();
    expect(readSidebarWidthPreference(storage)).toEqual({ widthPx: 251, collapsed: true });
    const refusing = { setItem: () => { throw new Error("full"); } } as unknown as Storage;
    expect(saveSidebarWidthPreference(300, false, refusing)).toBe(false);
    expect(readSidebarWidthPreference(storage)).toEqual({ widthPx: 300, collapsed: false });
    expect(clearSidebarWidthPreference(null)).toBe(false);
    expect(readSidebarWidthPreference(storage)).toEqual({ widthPx: null, collapsed: false });
  });
});
