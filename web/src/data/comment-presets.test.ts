import { describe, expect, it } from "vitest";
import {
  BUILT_IN_PRESETS,
  findSlashQuery,
  insertPreset,
  rankPresets,
  validatePreset,
  validatePresetList,
  type CommentPresetDto,
} from "./comment-presets";

// "|" marks the caret in the texts below.
function at(marked: string) {
  const caret = marked.indexOf("|");
  return { text: marked.replace("|", ""), caret };
}

describe("slash query", () => {
  it.each([
    ["/ni|", { start: 0, end: 3, query: "ni" }],
    ["ok /ni|", { start: 3, end: 6, query: "ni" }],
    ["ok\n/|", { start: 3, end: 4, query: "" }],
    ["a/ni|", null],
    ["/qu|estion rest", { start: 0, end: 9, query: "qu" }],
    ["|/ni", null],
    ["/n i|", null],
    ["x /한|", null],
  ])("%s", (marked, expected) => {
    const { text, caret } = at(marked);
    expect(findSlashQuery(text, caret, caret)).toEqual(expected);
  });

  it("finds none while text is selected", () => {
    expect(findSlashQuery("/nit", 1, 3)).toBeNull();
  });
});

const custom = (alias: string, name: string, body: string): CommentPresetDto => ({ id: `custom:${alias}`, alias: `/${alias}`, name, body, builtIn: false });

describe("ranking", () => {
  const presets = [...BUILT_IN_PRESETS, custom("ship", "Nitpick free", "Ship it"), custom("lgtm2", "Again", "LGTM again")];
  it.each([
    ["lg", ["custom:lgtm2", "builtin:lgtm"]],
    ["/LG", ["custom:lgtm2", "builtin:lgtm"]],
    // An alias match first, then a name match, custom before built-in within each score.
    ["nit", ["builtin:nit", "custom:ship"]],
    ["it", ["custom:ship", "builtin:nit"]],
    // A body match comes last.
    ["again", ["custom:lgtm2"]],
    ["👍", ["builtin:lgtm"]],
    ["질문", ["builtin:question"]],
    ["zzz", []],
    ["", ["custom:ship", "custom:lgtm2", "builtin:lgtm", "builtin:nit", "builtin:question", "builtin:suggestion"]],
  ])("%s", (query, ids) => {
    expect(rankPresets(presets, query).map((preset) => preset.id)).toEqual(ids);
  });

  it("keeps the first of repeated ids", () => {
    const twice = [custom("a", "One", "x"), custom("a", "Two", "y")];
    expect(rankPresets(twice, "").map((preset) => preset.name)).toEqual(["One"]);
  });
});

describe("insertion", () => {
  it.each([
    // Body ending in a blank goes straight before the next word.
    ["|word", "Nit: ", "Nit: word", 5],
    // Otherwise one blank separates it from a following word.
    ["|word", "LGTM 👍", "LGTM 👍 word", 8],
    ["|", "LGTM 👍", "LGTM 👍", 7],
    ["a |\nb", "LGTM", "a LGTM\nb", 6],
  ])("%s with %s", (marked, body, text, caret) => {
    const { text: before, caret: position } = at(marked);
    expect(insertPreset(before, position, position, body)).toEqual({ text, caret });
  });

  it("replaces the whole slash word around the caret", () => {
    const { text, caret } = at("see /qu|estion now");
    const query = findSlashQuery(text, caret, caret)!;
    expect(insertPreset(text, query.start, query.end, "질문: ")).toEqual({ text: "see 질문:  now", caret: 8 });
  });
});

describe("preset rules", () => {
  it("normalises aliases before comparing them", () => {
    expect(validatePreset({ alias: " /Review ", name: "R", body: "b" }, ["review"]).alias).toBe("common.message.thisAliasIsAlreadyInUse");
    expect(validatePreset({ alias: "lgtm", name: "R", body: "b" }, []).alias).toBe("common.message.thisAliasIsReservedForABuiltInPreset");
    expect(validatePreset({ alias: "a".repeat(25), name: "R", body: "b" }, []).alias).toBe(
      "common.message.useUpTo24LowercaseLettersDigitsOrStartingWithALowercaseLetter",
    );
    expect(validatePreset({ alias: "a".repeat(24), name: "가".repeat(40), body: "😀".repeat(2000) }, [])).toEqual({});
    expect(validatePreset({ alias: "ok", name: " ", body: "\r\n" }, [])).toEqual({
      name: "common.message.enterANameWith140Characters",
      body: "common.message.enterANonEmptyBodyWithUpTo2000Characters",
    });
  });

  it("refuses a list with a duplicate or more than 20 and normalises a valid one", () => {
    expect(validatePresetList([{ alias: "/Fix", name: "F", body: "x" }, { alias: " fix", name: "G", body: "y" }])).toEqual({
      ok: false,
      message: "common.message.thisAliasIsAlreadyInUse",
    });
    const many = Array.from({ length: 21 }, (_, i) => ({ alias: `p${i}`, name: "n", body: "b" }));
    expect(validatePresetList(many)).toEqual({ ok: false, message: "common.message.youCanSaveUpTo20Presets" });
    expect(validatePresetList([{ alias: "/Ok", name: " Name ", body: "a\r\nb\rc" }])).toEqual({
      ok: true,
      presets: [{ alias: "ok", name: "Name", body: "a\nb\nc" }],
    });
  });
});
