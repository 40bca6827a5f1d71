import { afterEach, describe, expect, it, vi } from "vitest";
import { catalogs } from "./catalogs";
import { formatDateTime } from "./formatters";
import { setLocale, subscribeLocale } from "./locale-store";
import { formatText, lazyText, LocalizedError, pluralText, resolveText, translate } from "./text";

afterEach(() => setLocale("ko"));

describe("lookup", () => {
  it("falls back to the key when neither catalog has it", () => {
    setLocale("ko");
    expect(translate("no.such.key")).toBe("no.such.key");
    expect(formatText("fr", "common.message.retry")).toBe(catalogs.en["common.message.retry"]);
  });

  it.each([
    ["no arguments keep the placeholder", undefined, "{count} comments"],
    ["null removes it", { count: null }, " comments"],
    ["zero is written", { count: 0 }, "0 comments"],
    ["large numbers are not grouped", { count: 12345 }, "12345 comments"],
    ["booleans are words", { count: true }, "true comments"],
    ["an error-like object gives its message", { count: { message: "many" } }, "many comments"],
  ])("%s", (_name, args, expected) => {
    expect(formatText("en", "pr.commentCount.other", args)).toBe(expected);
  });

  it("resolves a nested lazy text in the language of the outer text", () => {
    const args = { p0: lazyText("common.message.retry") };
    expect(formatText("ko", "common.message.lastCheckedValue", args)).toBe(
      catalogs.ko["common.message.lastCheckedValue"].replace("{p0}", catalogs.ko["common.message.retry"]),
    );
  });

  it("keeps lazy texts and localized errors following the language", () => {
    const text = lazyText("common.message.retry");
    const error = new LocalizedError(text);
    setLocale("en");
    expect([resolveText(text), error.message]).toEqual([catalogs.en["common.message.retry"], catalogs.en["common.message.retry"]]);
    setLocale("ko");
    expect([resolveText(text), error.message]).toEqual([catalogs.ko["common.message.retry"], catalogs.ko["common.message.retry"]]);
    expect([resolveText(null), resolveText(""), resolveText("plain"), resolveText({ message: "m" })]).toEqual(["", "", "plain", "m"]);
  });
});

describe("plurals and relative times", () => {
  it.each([
    ["en", 0, "pr.commentCount.zero", "0"],
    ["en", 1, "pr.commentCount.one", "1"],
    ["en", 1234, "pr.commentCount.other", "1,234"],
    ["ko", 0, "pr.commentCount.zero", "0"],
    // Korean has no "one" category.
    ["ko", 1, "pr.commentCount.other", "1"],
    ["ko", 1234, "pr.commentCount.other", "1,234"],
  ] as const)("%s %d uses %s", (locale, n, key, count) => {
    setLocale(locale);
    expect(pluralText("pr.commentCount", n)).toBe(catalogs[locale][key].replace("{count}", count));
  });

  it.each([
    ["pr.create.ready", 1, "1 additional commit · No active PR found", "추가 커밋 1개 · 활성 PR 없음"],
    ["pr.create.ready", 2, "2 additional commits · No active PR found", "추가 커밋 2개 · 활성 PR 없음"],
    // No zero form in the family: zero takes the language's own rule.
    ["pr.create.ready", 0, "0 additional commits · No active PR found", "추가 커밋 0개 · 활성 PR 없음"],
    ["workItems.hoursAgo", 1, "1 hour ago", "1시간 전"],
    ["workItems.daysAgo", 1234, "1,234 days ago", "1,234일 전"],
    ["common.message.lastLines", 1, "Last 1 line", "마지막 1줄"],
  ] as const)("%s of %d reads in its plural form", (base, n, en, ko) => {
    setLocale("en");
    expect(pluralText(base, n)).toBe(en);
    setLocale("ko");
    expect(pluralText(base, n)).toBe(ko);
  });

  it("uses the locale's own word for one day ago, and the catalog text for a formatted value", () => {
    setLocale("en");
    expect(translate("common.message.valueDaysAgo", { p0: 1 })).toBe("yesterday");
    expect(translate("common.message.valueDaysAgo", { p0: "3" })).toBe(catalogs.en["common.message.valueDaysAgo"].replace("{p0}", "3"));
    setLocale("ko");
    expect(translate("common.message.valueDaysAgo", { p0: 1 })).toBe("어제");
  });

  it("shows an invalid date as a dash", () => {
    expect(formatDateTime("not a date")).toBe("-");
    expect(formatDateTime(0)).not.toBe("-");
  });
});

describe("language store", () => {
  it("notifies subscribers in order on a change and not on the same value", () => {
    setLocale("ko");
    const calls: string[] = [];
    const stopA = subscribeLocale(() => calls.push("a"));
    const stopB = subscribeLocale(() => calls.push("b"));
    setLocale("ko");
    expect(calls).toEqual([]);
    setLocale("en");
    expect(calls).toEqual(["a", "b"]);
    stopA();
    stopB();
    const late = vi.fn();
    subscribeLocale(late)();
    setLocale("ko");
    expect(late).not.toHaveBeenCalled();
  });
});
