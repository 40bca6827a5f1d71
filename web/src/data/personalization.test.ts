// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { applyPersonalization, DEFAULT_PERSONALIZATION } from "./personalization";

function systemDark(dark: boolean) {
  vi.stubGlobal("matchMedia", (query: string) => ({ matches: dark && query === "(prefers-color-scheme: dark)" }));
}

afterEach(() => vi.unstubAllGlobals());

describe("applyPersonalization", () => {
  it.each([
    ["system", true, true],
    ["system", false, false],
    ["light", true, false],
    ["dark", false, true],
  ] as const)("theme %s with a dark system (%s) is dark: %s", (theme, dark, expected) => {
    systemDark(dark);
    const root = document.createElement("html");
    applyPersonalization({ ...DEFAULT_PERSONALIZATION, theme }, root);
    expect(root.classList.contains("dark")).toBe(expected);
    expect(root.style.colorScheme).toBe(expected ? "dark" : "light");
  });

  it("writes the language and the code font settings", () => {
    systemDark(false);
    const root = document.createElement("html");
    applyPersonalization({ ...DEFAULT_PERSONALIZATION, editorFont: "fira_code", editorFontSizePx: 16, editorLineHeight: "relaxed", effectiveLocale: "en" }, root);
    expect(root.lang).toBe("en");
    expect(root.style.getPropertyValue("--editor-font")).toBe('"Fira Code", Consolas, monospace');
    expect(root.style.getPropertyValue("--editor-size")).toBe("16px");
    expect(root.style.getPropertyValue("--editor-line-height")).toBe("1.7");
  });
});
