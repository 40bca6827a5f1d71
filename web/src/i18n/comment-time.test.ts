import { afterEach, describe, expect, it } from "vitest";
import { formatDateTime } from "./formatters";
import { setLocale } from "./locale-store";
import { formatCommentTime } from "./relative-time";

afterEach(() => setLocale("ko"));

const NOW = Date.parse("2026-12-15T12:00:00Z");

describe("comment times", () => {
  it.each([
    ["no time", null, "Time unavailable", "시간 정보 없음"],
    ["a time that does not read", "yesterday-ish", "-", "-"],
    ["under a minute", "2026-12-15T11:59:30Z", "Just now", "방금 전"],
    ["one minute", "2026-12-15T11:59:00Z", "1 minute ago", "1분 전"],
    ["three hours", "2026-12-15T09:00:00Z", "3 hours ago", "3시간 전"],
  ])("%s", (_row, value, en, ko) => {
    setLocale("en");
    expect(formatCommentTime(value, NOW)).toBe(en);
    setLocale("ko");
    expect(formatCommentTime(value, NOW)).toBe(ko);
  });

  it("gives a day or more, or a time ahead of the clock, as the language's date", () => {
    for (const locale of ["en", "ko"] as const) {
      setLocale(locale);
      expect(formatCommentTime("2026-12-13T12:00:00Z", NOW)).toBe(formatDateTime("2026-12-13T12:00:00Z"));
      expect(formatCommentTime("2026-12-16T12:00:00Z", NOW)).toBe(formatDateTime("2026-12-16T12:00:00Z"));
    }
  });
});
