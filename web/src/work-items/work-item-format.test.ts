import { describe, expect, it } from "vitest";
import { formatDateTime } from "../i18n/formatters";
import { getLocale, setLocale } from "../i18n/locale-store";
import { formatChangedAgo } from "../i18n/relative-time";
import { isOpenEndedDate, matchesWorkItemFilters, severityLevel, workItemColors } from "./work-item-format";

describe("work item list rules", () => {
  it("falls back to the type name's colour for a colour that is no six-digit hex", () => {
    const base = { workItemType: "Bug", stateColor: "#123456", stateCategory: "InProgress" };
    expect(workItemColors({ ...base, typeColor: "#00AAff" }).type).toBe("#00AAff");
    expect(workItemColors({ ...base, typeColor: "red" }).type).toBe("#e87979");
    expect(workItemColors({ ...base, typeColor: "#abc" }).type).toBe("#e87979");
    expect(workItemColors({ ...base, workItemType: "Epic", typeColor: "" }).type).toBe("#94a3b8");
    expect(workItemColors({ ...base, typeColor: "", stateColor: "x", stateCategory: "In_Progress" }).state).toBe("#6ee7b7");
    expect(workItemColors({ ...base, typeColor: "", stateColor: "x", stateCategory: "odd" }).state).toBe("#94a3b8");
  });

  it("reads severity levels", () => {
    const cases: [string | null, string | null][] = [
      ["2 - High", "high"],
      ["1 - Critical", "critical"],
      ["very CRITICAL", "critical"],
      ["3 - Medium", "medium"],
      ["4 - Low", "low"],
      ["5 - None", null],
      ["12", null],
      [null, null],
    ];
    for (const [text, level] of cases) expect(severityLevel(text)).toBe(level);
  });

  it("matches the search against the id and the title", () => {
    const item = { id: 123, title: "Fix login", workItemType: "Bug", state: "Active" };
    expect(matchesWorkItemFilters(item, "#123", null, null)).toBe(true);
    expect(matchesWorkItemFilters({ ...item, id: 9, title: "build 123" }, "123", null, null)).toBe(true);
    expect(matchesWorkItemFilters(item, " LOGIN ", "Bug", "Active")).toBe(true);
    expect(matchesWorkItemFilters(item, "", "Task", null)).toBe(false);
    expect(matchesWorkItemFilters(item, "", null, "New")).toBe(false);
  });

  it("says how long ago in each language's plural forms, and a date past 30 days", () => {
    const now = Date.parse("2024-05-02T12:00:00Z");
    const cases: [string, string, string][] = [
      ["2024-05-02T11:59:30Z", "방금 전", "just now"],
      ["2024-05-02T12:05:00Z", "방금 전", "just now"],
      ["2024-05-02T11:59:00Z", "1분 전", "1 minute ago"],
      ["2024-05-02T11:15:00Z", "45분 전", "45 minutes ago"],
      ["2024-05-02T10:30:00Z", "1시간 전", "1 hour ago"],
      ["2024-05-02T09:00:00Z", "3시간 전", "3 hours ago"],
      ["2024-05-01T12:00:00Z", "1일 전", "1 day ago"],
      ["2024-04-30T12:00:00Z", "2일 전", "2 days ago"],
      ["not a date", "-", "-"],
      ["", "-", "-"],
    ];
    const before = getLocale();
    try {
      for (const [time, ko, en] of cases) {
        setLocale("ko");
        expect(formatChangedAgo(time, now), time).toBe(ko);
        setLocale("en");
        expect(formatChangedAgo(time, now), time).toBe(en);
      }
      // Past 30 days: the one date format of the language, as every other view shows dates.
      for (const locale of ["ko", "en"] as const) {
        setLocale(locale);
        expect(formatChangedAgo("2024-04-01T12:00:00Z", now)).toBe(formatDateTime("2024-04-01T12:00:00Z"));
      }
      expect(formatChangedAgo("2024-04-01T12:00:00Z", now)).toMatch(/2024/);
    } finally {
      setLocale(before);
    }
  });

  it("knows the service's open-ended date of year 9999", () => {
    const cases: [string, boolean][] = [
      ["9999-01-01T00:00:00+00:00", true],
      ["9999-12-31T23:59:59Z", true],
      ["2262-04-12T00:00:00+00:00", false],
      ["2024-05-01T10:00:00+00:00", false],
      ["0001-01-01T00:00:00+00:00", false],
    ];
    for (const [value, expected] of cases) expect(isOpenEndedDate(value), value).toBe(expected);
  });
});
