import { describe, expect, it } from "vitest";
import { paletteScore } from "./palette-match";

describe("palette matching", () => {
  it.each([
    ["settings spread over a title and an author", "pr #7 Show exit tests in a dialog Sam Park", "settings", false],
    ["a word of the title", "pr #7 Update the settings page Dana Lee", "settings", true],
    ["the pull request number", "pr #42 Fix login Dana Lee", "pr 42", true],
    ["the number with its hash", "pr #42 Fix login Dana Lee", "#42", true],
    ["an author's name", "pr #42 Fix login Dana Lee", "dana", true],
    ["the group word", "org contoso", "org", true],
    ["any case", "project Web", "WEB", true],
    ["a word missing", "pr #42 Fix login Dana Lee", "fix logout", false],
    ["Korean text", "pr #9 설정 화면 고치기 김민수", "설정", true],
  ])("%s", (_row, value, search, matches) => {
    expect(paletteScore(value, search) > 0).toBe(matches);
  });

  it("ranks a word start above a match inside a word", () => {
    expect(paletteScore("pr #1 login flow", "log")).toBeGreaterThan(paletteScore("pr #2 the catalog", "log"));
  });
});
