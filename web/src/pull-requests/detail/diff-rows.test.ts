import { describe, expect, it } from "vitest";
import { diffRows, hunkHeaderText } from "./diff-rows";
import type { DiffHunkDto } from "./review-types";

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
