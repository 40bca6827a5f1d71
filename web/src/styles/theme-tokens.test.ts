import { describe, expect, it } from "vitest";
import theme from "./theme.css?raw";

// A class naming a colour the theme never defines gives no colour at all, silently.
const views = import.meta.glob<string>(["../**/*.{ts,tsx}", "!../**/*.test.{ts,tsx}"], { query: "?raw", import: "default", eager: true });
const defined = new Set([...theme.matchAll(/--color-([a-z][a-z0-9-]*):/g)].map((match) => match[1]));
const families = new Set([...defined].map((name) => name.split("-")[0]));
const COLOUR_CLASS = /(?<![\w-])(?:text|bg|border(?:-[trblxy])?|ring(?:-offset)?|outline|fill|stroke|divide|placeholder|decoration)-([a-z][a-z0-9-]*[a-z0-9])(?:\/\d+)?(?![\w-])/g;

// The theme's own colour names that a class asks for, with where.
function undefinedThemeColours(text: string): string[] {
  return [...text.matchAll(COLOUR_CLASS)]
    .map((match) => match[1])
    .filter((name) => families.has(name.split("-")[0]) && !defined.has(name));
}

describe("theme colours", () => {
  it("finds a colour of a theme family that the theme lacks, and passes the ones it has", () => {
    expect(undefinedThemeColours('className="text-xs text-warning border-warning/40 text-warning-text bg-primary/15 ring-ring text-white"')).toEqual(["warning", "warning"]);
  });

  it("every colour class of the views names a colour the theme defines", () => {
    expect(Object.keys(views).length).toBeGreaterThan(100);
    const missing = Object.entries(views).flatMap(([path, text]) => undefinedThemeColours(text).map((name) => `${path}: ${name}`));
    expect(missing).toEqual([]);
  });
});
