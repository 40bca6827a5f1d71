import { describe, expect, it } from "vitest";
import { diffLineCounts, diffRows, hunkHeaderText } from "./diff-rows";
import { knownLineCounts } from "./line-counts";
import type { ChangedFileDto, DiffHunkDto, FileDiffDto } from "../../api/review-types";

const numbers = (hunks: DiffHunkDto[]) =>
  diffRows({ path: "f", hunks }).map((row) => (row.kind === "hunk" ? hunkHeaderText(row) : `${row.oldNumber ?? "."} ${row.newNumber ?? "."} ${row.kind}`));

describe("diff line numbers", () => {
  it.each([
    {
      name: "a mixed hunk advances each side past the other side's lines",
      hunks: [
        {
          oldStart: 10,
          newStart: 12,
          lines: [
            { kind: "context", content: "a" },
            { kind: "deleted", content: "b" },
            { kind: "deleted", content: "c" },
            { kind: "added", content: "B" },
            { kind: "context", content: "d" },
          ],
        },
      ],
      rows: ["@@ -10 +12 @@", "10 12 context", "11 . deleted", "12 . deleted", ". 13 added", "13 14 context"],
    },
    {
      name: "a hunk of added lines has no old-side numbers",
      hunks: [{ oldStart: 0, newStart: 1, lines: [{ kind: "added", content: "x" }, { kind: "added", content: "y" }] }],
      rows: ["@@ -0 +1 @@", ". 1 added", ". 2 added"],
    },
    {
      name: "each hunk counts from its own starts",
      hunks: [
        { oldStart: 1, newStart: 1, lines: [{ kind: "deleted", content: "x" }] },
        { oldStart: 40, newStart: 39, lines: [{ kind: "context", content: "y" }] },
      ],
      rows: ["@@ -1 +1 @@", "1 . deleted", "@@ -40 +39 @@", "40 39 context"],
    },
  ] as { name: string; hunks: DiffHunkDto[]; rows: string[] }[])("$name", ({ hunks, rows }) => {
    expect(numbers(hunks)).toEqual(rows);
  });
});

describe("changed line counts", () => {
  const lines = (...kinds: ("added" | "deleted" | "context")[]) => kinds.map((kind) => ({ kind, content: kind }));
  it.each([
    { name: "no hunks", hunks: [], counts: { added: 0, deleted: 0 } },
    { name: "context lines count on neither side", hunks: [{ oldStart: 1, newStart: 1, lines: lines("context", "added", "context") }], counts: { added: 1, deleted: 0 } },
    {
      name: "every hunk counts",
      hunks: [
        { oldStart: 1, newStart: 1, lines: lines("deleted", "deleted", "added") },
        { oldStart: 30, newStart: 29, lines: lines("context", "deleted", "added", "added") },
      ],
      counts: { added: 3, deleted: 3 },
    },
  ] as { name: string; hunks: DiffHunkDto[]; counts: { added: number; deleted: number } }[])("$name", ({ hunks, counts }) => {
    expect(diffLineCounts({ path: "f", hunks })).toEqual(counts);
  });

  it("knows a file's counts from its read diff, else from non-zero sent counts, else not at all", () => {
    const file = (path: string, addedLines = 0, deletedLines = 0): ChangedFileDto => ({ path, changeType: "edit", addedLines, deletedLines });
    const read: FileDiffDto = { path: "read", hunks: [{ oldStart: 1, newStart: 1, lines: lines("added", "added", "deleted") }] };
    const known = knownLineCounts([file("read", 9, 9), file("sent", 4, 0), file("unread")], [read, undefined, undefined]);
    expect(Object.fromEntries(known)).toEqual({ read: { added: 2, deleted: 1 }, sent: { added: 4, deleted: 0 } });
  });
});
