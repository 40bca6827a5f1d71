import { afterEach, describe, expect, it } from "vitest";
import { formatDateTime } from "./formatters";
import { setLocale } from "./locale-store";
import { formatChangedAgo, formatCommentTime, formatLastRefreshed, formatRelativeAge, formatStartedAgo } from "./relative-time";

afterEach(() => setLocale("ko"));

const NOW = Date.parse("2026-12-16T12:00:00Z");
const SECOND = 1_000;
const MINUTE = 60 * SECOND;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;
const at = (ago: number) => new Date(NOW - ago).toISOString();
// Past the range a view counts in, it shows the date in the language's one date format.
const DATE = Symbol("date");

const FORMATS = {
  card: (ago: number) => formatRelativeAge(at(ago), NOW),
  refreshed: (ago: number) => formatLastRefreshed(NOW - ago, NOW),
  comment: (ago: number) => formatCommentTime(at(ago), NOW),
  run: (ago: number) => formatStartedAgo(at(ago), NOW),
  workItem: (ago: number) => formatChangedAgo(at(ago), NOW),
};

// One row per view and elapsed time, in both languages: the same 36 hours is "yesterday" in the
// platform's words and the work items view's own "1 day ago".
const ROWS: [keyof typeof FORMATS, number, string | typeof DATE, string | typeof DATE][] = [
  ["card", 30 * SECOND, "Just now", "방금 전"],
  ["card", 5 * MINUTE, "5 minutes ago", "5분 전"],
  ["card", 1 * HOUR, "1 hour ago", "1시간 전"],
  ["card", 36 * HOUR, "yesterday", "어제"],
  ["card", 3 * DAY, "3 days ago", "3일 전"],
  ["card", 45 * DAY, "last month", "지난달"],
  ["card", -5 * MINUTE, "Just now", "방금 전"],
  ["refreshed", 30 * SECOND, "Refreshed just now", "방금 새로고침함"],
  ["refreshed", 5 * MINUTE, "Last refreshed 5 minutes ago", "마지막 새로고침 5분 전"],
  ["comment", 2 * HOUR, "2 hours ago", "2시간 전"],
  ["comment", 30 * HOUR, DATE, DATE],
  ["comment", -1 * HOUR, DATE, DATE],
  ["run", 59 * SECOND, "Just now", "방금 전"],
  ["run", 60 * SECOND, "1 minute ago", "1분 전"],
  ["run", 36 * HOUR, "yesterday", "어제"],
  ["run", 40 * DAY, "40 days ago", "40일 전"],
  ["workItem", 1 * MINUTE, "1 minute ago", "1분 전"],
  ["workItem", 36 * HOUR, "1 day ago", "1일 전"],
  ["workItem", 31 * DAY, DATE, DATE],
];

describe("relative times", () => {
  it.each(ROWS.flatMap(([format, ago, en, ko]) => [
    { format, ago, locale: "en" as const, expected: en },
    { format, ago, locale: "ko" as const, expected: ko },
  ]))("$format, $ago ms ago, in $locale", ({ format, ago, locale, expected }) => {
    setLocale(locale);
    const shown = FORMATS[format](ago);
    if (expected === DATE) {
      const time = NOW - ago;
      expect(shown).toBe(formatDateTime(time));
    } else expect(shown).toBe(expected);
  });

  it.each(["en", "ko"] as const)("shows a time that does not read as a dash, and a missing one in words (%s)", (locale) => {
    setLocale(locale);
    expect([formatRelativeAge("soon", NOW), formatChangedAgo("soon", NOW), formatStartedAgo("soon", NOW), formatCommentTime("soon", NOW)]).toEqual(["-", "-", "-", "-"]);
    expect(formatLastRefreshed(0, NOW)).toBe(locale === "en" ? "Not refreshed yet" : "아직 새로고침하지 않음");
    expect(formatCommentTime(null, NOW)).toBe(locale === "en" ? "Time unavailable" : "시간 정보 없음");
    expect(formatStartedAgo(null, NOW)).toBe(locale === "en" ? "Not started" : "시작 전");
  });
});
