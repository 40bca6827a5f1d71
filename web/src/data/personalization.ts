import type { EditorFont, EditorLineHeight, PersonalizationDto, PersonalizationPreference } from "../api/types";

export const DEFAULT_PERSONALIZATION: PersonalizationDto = {
  locale: "system",
  theme: "system",
  editorFont: "system_mono",
  editorFontSizePx: 12,
  editorLineHeight: "normal",
  effectiveLocale: "ko",
};

export const EDITOR_FONT_STACKS: Readonly<Record<EditorFont, string>> = {
  system_mono: 'ui-monospace, "Cascadia Mono", Consolas, monospace',
  cascadia_mono: '"Cascadia Mono", Consolas, monospace',
  consolas: 'Consolas, "Cascadia Mono", monospace',
  jetbrains_mono: '"JetBrains Mono", Consolas, monospace',
  fira_code: '"Fira Code", Consolas, monospace',
};

export const EDITOR_LINE_HEIGHTS: Readonly<Record<EditorLineHeight, string>> = {
  compact: "1.35",
  normal: "1.5",
  relaxed: "1.7",
};

export const DARK_SCHEME_QUERY = "(prefers-color-scheme: dark)";

export function systemPrefersDark(): boolean {
  return typeof window !== "undefined" && typeof window.matchMedia === "function" && window.matchMedia(DARK_SCHEME_QUERY).matches;
}

export function applyPersonalization(record: PersonalizationDto, root: HTMLElement = document.documentElement): void {
  const dark = record.theme === "dark" || (record.theme === "system" && systemPrefersDark());
  root.classList.toggle("dark", dark);
  root.style.colorScheme = dark ? "dark" : "light";
  root.lang = record.effectiveLocale;
  root.style.setProperty("--editor-font", EDITOR_FONT_STACKS[record.editorFont] ?? EDITOR_FONT_STACKS.system_mono);
  root.style.setProperty("--editor-size", `${record.editorFontSizePx}px`);
  root.style.setProperty("--editor-line-height", EDITOR_LINE_HEIGHTS[record.editorLineHeight] ?? EDITOR_LINE_HEIGHTS.normal);
}

export function storedFields(record: PersonalizationDto): PersonalizationPreference {
  const { locale, theme, editorFont, editorFontSizePx, editorLineHeight } = record;
  return { locale, theme, editorFont, editorFontSizePx, editorLineHeight };
}

export function browserDefaults(browserLanguage: string): PersonalizationDto {
  return { ...DEFAULT_PERSONALIZATION, effectiveLocale: browserLanguage.toLowerCase().startsWith("ko") ? "ko" : "en" };
}
