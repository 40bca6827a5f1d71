import { describe, expect, it } from "vitest";

// The shared folders, lowest first: each may import only from the rungs below it, and none
// from a feature. A grep of the import lines drifts as files move; this resolves every one.
const LADDER = ["lib", "i18n", "api", "stores", "data", "ui"];
// Outside the ladder but no feature: the page's styles and the tests' own fakes.
const NEUTRAL = new Set(["styles", "test"]);

// Keyed by their path from this folder: "../data/app-info.ts".
const sources = import.meta.glob<string>(["../**/*.{ts,tsx}", "!../**/*.test.{ts,tsx}"], { query: "?raw", import: "default", eager: true });
const IMPORT = /(?:\bfrom\s*|\bimport\s*\(?\s*)["'](\.{1,2}\/[^"']*)["']/g;

// The folder under the page's sources that a relative import from `file` lands in; ".." when
// it leaves them (the program's text catalogs).
function targetFolder(file: string, specifier: string): string {
  const parts = file.split("/").slice(0, -1);
  for (const part of specifier.split("/")) {
    if (part === "..") parts.pop();
    else if (part !== ".") parts.push(part);
  }
  return parts.length > 0 && parts[0] === ".." ? (parts[1] ?? "") : "..";
}

function ladderBreaks(files: Readonly<Record<string, string>>): string[] {
  const breaks: string[] = [];
  for (const [file, text] of Object.entries(files)) {
    const rung = LADDER.indexOf(targetFolder(file, "."));
    if (rung < 0) continue;
    for (const [, specifier] of text.matchAll(IMPORT)) {
      const target = targetFolder(file, specifier);
      if (NEUTRAL.has(target) || target === "..") continue;
      const targetRung = LADDER.indexOf(target);
      if (targetRung > rung || targetRung < 0) breaks.push(`${file.slice(3)} imports ${specifier}`);
    }
  }
  return breaks;
}

describe("the shared folders' import ladder", () => {
  it("holds over the whole front end", () => {
    expect(Object.keys(sources).length).toBeGreaterThan(100);
    expect(ladderBreaks(sources)).toEqual([]);
  });

  it.each([
    ["../data/first.ts", 'import { X } from "../ui/pr-format";', ["data/first.ts imports ../ui/pr-format"]],
    ["../lib/bridge.ts", 'export { y } from "../data/app-info";', ["lib/bridge.ts imports ../data/app-info"]],
    ["../ui/update-panel/Panel.tsx", 'const V = lazy(() => import("../../pull-requests/View"));', [
      "ui/update-panel/Panel.tsx imports ../../pull-requests/View",
    ]],
    ["../api/client.ts", 'import type { Z } from "../i18n/text";', []],
    ["../ui/update-panel/Panel.tsx", 'import { a } from "../badge";\nimport "../../styles/theme.css";', []],
    ["../i18n/catalogs.ts", 'import en from "../../../src/infrastructure/localization/catalogs/en.json";', []],
    ["../pull-requests/View.tsx", 'import { S } from "../shell/frame";', []],
  ])("judges %s", (file, text, expected) => {
    expect(ladderBreaks({ [file]: text })).toEqual(expected);
  });
});
