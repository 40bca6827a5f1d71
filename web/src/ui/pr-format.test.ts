import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { setLocale } from "../i18n/locale-store";
import { formatLastRefreshed, formatRelativeAge } from "../i18n/relative-time";
import type { PrListItemDto } from "../api/types";
import { authorInitials, prKey, prKeyIndex, repositoryLabel } from "./pr-format";

const NOW = Date.parse("2026-12-15T12:00:00Z");
const MIN = 60_000;

beforeEach(() => setLocale("en"));
afterEach(() => setLocale("ko"));

describe("formatRelativeAge", () => {
  it.each([
    { row: "not a date", text: "soon", expected: "-" },
    { row: "in the future", text: new Date(NOW + 5 * MIN).toISOString(), expected: "Just now" },
    { row: "59 seconds", text: new Date(NOW - 59_000).toISOString(), expected: "Just now" },
    { row: "59 minutes", text: new Date(NOW - 59 * MIN).toISOString(), expected: "59 minutes ago" },
    { row: "23 h 59 min", text: new Date(NOW - (24 * 60 - 1) * MIN).toISOString(), expected: "23 hours ago" },
    { row: "29 days", text: new Date(NOW - 29 * 24 * 60 * MIN).toISOString(), expected: "29 days ago" },
    { row: "59 days is one month", text: new Date(NOW - 59 * 24 * 60 * MIN).toISOString(), expected: "last month" },
    { row: "back end's offset form", text: "2026-12-15T09:30:00+00:00", expected: "2 hours ago" },
  ])("$row", ({ text, expected }) => {
    expect(formatRelativeAge(text, NOW)).toBe(expected);
  });
});

describe("formatLastRefreshed", () => {
  it.each([
    { row: "never", at: 0, en: "Not refreshed yet", ko: "아직 새로고침하지 않음" },
    { row: "unreadable", at: "soon", en: "Not refreshed yet", ko: "아직 새로고침하지 않음" },
    { row: "just now", at: NOW - 30_000, en: "Refreshed just now", ko: "방금 새로고침함" },
    { row: "one minute", at: NOW - MIN, en: "Last refreshed 1 minute ago", ko: "마지막 새로고침 1분 전" },
    { row: "minutes", at: new Date(NOW - 5 * MIN).toISOString(), en: "Last refreshed 5 minutes ago", ko: "마지막 새로고침 5분 전" },
  ])("$row", ({ at, en, ko }) => {
    expect(formatLastRefreshed(at, NOW)).toBe(en);
    setLocale("ko");
    expect(formatLastRefreshed(at, NOW)).toBe(ko);
  });

  it("gives the full date and time after an hour", () => {
    const text = formatLastRefreshed(NOW - 61 * MIN, NOW);
    expect(text).toMatch(/^Last refreshed .*2026/);
    expect(text).not.toMatch(/ago/);
  });
});

describe("card labels", () => {
  it.each([
    { name: "  ", expected: "?" },
    { name: "dana", expected: "DA" },
    { name: " dana  lee kim ", expected: "DK" },
    { name: "김민수", expected: "김민" },
  ])("initials of '$name'", ({ name, expected }) => {
    expect(authorInitials(name)).toBe(expected);
  });

  it.each([
    { repositoryName: " web ", repoId: "r1", expected: "web" },
    { repositoryName: "  ", repoId: " r1 ", expected: "r1" },
    { repositoryName: "", repoId: " ", expected: "Unknown repository" },
  ])("repository label of '$repositoryName'/'$repoId'", ({ repositoryName, repoId, expected }) => {
    expect(repositoryLabel({ repositoryName, repoId })).toBe(expected);
  });
});

describe("prKeyIndex", () => {
  const items = [
    { repoId: "r1", id: 7 },
    { repoId: "r2", id: 7 },
    { repoId: "r1", id: 70 },
    { repoId: "r1:7", id: 0 },
  ] as unknown as PrListItemDto[];

  it("gives each item's key and finds each key where it stands", () => {
    const index = prKeyIndex(items);
    items.forEach((item, at) => {
      expect(index.keyAt(at)).toBe(prKey(item));
      expect(index.indexOf(prKey(item))).toBe(at);
    });
    expect(index.indexOf("r2:70")).toBeUndefined();
  });

  it("is made once per list, and a new list gets its own", () => {
    expect(prKeyIndex(items)).toBe(prKeyIndex(items));
    const next = [items[2], items[0]];
    expect(prKeyIndex(next).indexOf("r1:7")).toBe(1);
    expect(prKeyIndex(items).indexOf("r1:7")).toBe(0);
  });
});
