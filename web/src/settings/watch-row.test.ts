import { afterEach, describe, expect, it } from "vitest";
import { setLocale } from "../i18n/locale-store";
import { translate } from "../i18n/text";
import { watchRowText } from "./watch-row";

afterEach(() => setLocale("ko"));

describe("watched pipeline rows", () => {
  it.each([
    [false, 0, "Watched (all)", "감시 중 (전체)", true],
    [true, 1, "Watching", "감시 중", true],
    [false, 1, "Not watching", "감시 안 함", false],
  ])("watched %s with %d chosen", (watched, chosen, en, ko, eye) => {
    const row = watchRowText(watched, chosen);
    setLocale("en");
    expect([translate(row.key), row.eye]).toEqual([en, eye]);
    setLocale("ko");
    expect(translate(row.key)).toBe(ko);
  });
});
