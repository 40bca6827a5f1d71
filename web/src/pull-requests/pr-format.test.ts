import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { setLocale } from "../i18n/locale-store";
import { authorInitials, formatLastRefreshed, formatRelativeAge, repositoryLabel } from "./pr-format";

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
    { row: "never", at: 0, expected: "Not refreshed yet" },
    { row: "just now", at: NOW - 30_000, expected: "Just now" },
    { row: "minutes", at: NOW - 5 * MIN, expected: "5 minutes ago" },
  ])("$row", ({ at, expected }) => {
    expect(formatLastRefreshed(at, NOW)).toBe(expected);
  });

  it("gives the full date and time after an hour", () => {
    const text = formatLastRefreshed(NOW - 61 * MIN, NOW);
    expect(text).toMatch(/2026/);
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
