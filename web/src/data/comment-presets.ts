export interface CommentPresetDto {
  id: string;
  alias: string;
  name: string;
  body: string;
  builtIn: boolean;
}

export interface CommentPresetListDto {
  presets: CommentPresetDto[];
  persisted: boolean;
  canCustomize: boolean;
  maxCustomPresets: number;
}

export interface PresetInput {
  alias: string;
  name: string;
  body: string;
}

// Also the list offered while the presets load; names and bodies are the same in both languages.
export const BUILT_IN_PRESETS: readonly CommentPresetDto[] = [
  { id: "builtin:lgtm", alias: "/lgtm", name: "LGTM", body: "LGTM 👍", builtIn: true },
  { id: "builtin:nit", alias: "/nit", name: "Nit", body: "Nit: ", builtIn: true },
  { id: "builtin:question", alias: "/question", name: "질문", body: "질문: ", builtIn: true },
  { id: "builtin:suggestion", alias: "/suggestion", name: "제안", body: "제안: ", builtIn: true },
];

const RESERVED_ALIASES = new Set(["lgtm", "nit", "question", "suggestion"]);
export const MAX_CUSTOM_PRESETS = 20;

export interface SlashQuery {
  start: number; // the "/"
  end: number; // after the alias characters that follow the caret
  query: string; // between the "/" and the caret
}

const isAliasChar = (c: string) => /^[A-Za-z0-9_-]$/.test(c);

export function findSlashQuery(text: string, selectionStart: number, selectionEnd: number): SlashQuery | null {
  if (selectionStart !== selectionEnd || selectionStart <= 0) return null;
  let from = selectionStart;
  while (from > 0 && isAliasChar(text[from - 1])) from -= 1;
  const slash = from - 1;
  if (slash < 0 || text[slash] !== "/") return null;
  if (slash > 0 && !/\s/.test(text[slash - 1])) return null;
  let end = selectionStart;
  while (end < text.length && isAliasChar(text[end])) end += 1;
  return { start: slash, end, query: text.slice(from, selectionStart) };
}

export function rankPresets(presets: readonly CommentPresetDto[], rawQuery: string): CommentPresetDto[] {
  const query = rawQuery.replace(/^\//, "").toLocaleLowerCase();
  const scored: { preset: CommentPresetDto; score: number; order: number }[] = [];
  const seen = new Set<string>();
  presets.forEach((preset, order) => {
    if (seen.has(preset.id)) return;
    const alias = preset.alias.replace(/^\//, "").toLocaleLowerCase();
    const score =
      query === "" || alias.startsWith(query)
        ? 0
        : preset.name.toLocaleLowerCase().includes(query)
          ? 1
          : preset.body.toLocaleLowerCase().includes(query)
            ? 2
            : 3;
    if (score === 3) return;
    seen.add(preset.id);
    scored.push({ preset, score, order });
  });
  scored.sort((a, b) => a.score - b.score || Number(a.preset.builtIn) - Number(b.preset.builtIn) || a.order - b.order);
  return scored.map((entry) => entry.preset);
}

// The text after replacing [from, to) with the preset's body, and where the caret goes.
export function insertPreset(text: string, from: number, to: number, body: string): { text: string; caret: number } {
  const next = text[to];
  const spacer = body !== "" && !/\s$/.test(body) && next !== undefined && !/\s/.test(next) ? " " : "";
  const inserted = body + spacer;
  return { text: text.slice(0, from) + inserted + text.slice(to), caret: from + inserted.length };
}

export const codePoints = (text: string) => [...text].length;

export function normalizePreset(preset: PresetInput): PresetInput {
  return {
    alias: preset.alias.trim().replace(/^\//, "").toLowerCase(),
    name: preset.name.trim(),
    body: preset.body.replace(/\r\n/g, "\n").replace(/\r/g, "\n"),
  };
}

export interface PresetProblems {
  alias?: string;
  name?: string;
  body?: string;
}

export function validatePreset(preset: PresetInput, takenAliases: readonly string[]): PresetProblems {
  const { alias, name, body } = normalizePreset(preset);
  const problems: PresetProblems = {};
  const taken = takenAliases.map((taken) => taken.trim().replace(/^\//, "").toLowerCase());
  if (!/^[a-z][a-z0-9_-]{0,23}$/.test(alias)) problems.alias = "common.message.useUpTo24LowercaseLettersDigitsOrStartingWithALowercaseLetter";
  else if (RESERVED_ALIASES.has(alias)) problems.alias = "common.message.thisAliasIsReservedForABuiltInPreset";
  else if (taken.includes(alias)) problems.alias = "common.message.thisAliasIsAlreadyInUse";
  const nameLength = codePoints(name);
  if (nameLength < 1 || nameLength > 40) problems.name = "common.message.enterANameWith140Characters";
  if (body.trim() === "" || codePoints(body) > 2000) problems.body = "common.message.enterANonEmptyBodyWithUpTo2000Characters";
  return problems;
}

export function validatePresetList(presets: readonly PresetInput[]): { ok: true; presets: PresetInput[] } | { ok: false; message: string } {
  if (presets.length > MAX_CUSTOM_PRESETS) return { ok: false, message: "common.message.youCanSaveUpTo20Presets" };
  const normalized: PresetInput[] = [];
  for (const preset of presets) {
    const problems = validatePreset(preset, normalized.map((p) => p.alias));
    const first = problems.alias ?? problems.name ?? problems.body;
    if (first) return { ok: false, message: first };
    normalized.push(normalizePreset(preset));
  }
  return { ok: true, presets: normalized };
}
