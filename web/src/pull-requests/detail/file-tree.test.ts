import { describe, expect, it } from "vitest";
import { buildFileTree, fileTreeRows } from "./file-tree";
import type { ChangedFileDto } from "../../api/review-types";

const file = (path: string): ChangedFileDto => ({ path, changeType: "edit", addedLines: 1, deletedLines: 0 });
const shape = (paths: string[]) =>
  fileTreeRows(buildFileTree(paths.map(file))).map((row) => `${"  ".repeat(row.depth)}${row.kind === "directory" ? row.name + "/" : row.name}`);

describe("changed file tree", () => {
  it.each([
    { name: "a chain of single directories is one row", paths: ["a/b/c/y.ts", "a/b/c/x.ts"], rows: ["a/b/c/", "  x.ts", "  y.ts"] },
    {
      name: "a directory with a file of its own ends the chain",
      paths: ["a/b/x.ts", "a/top.ts"],
      rows: ["a/", "  b/", "    x.ts", "  top.ts"],
    },
    {
      name: "a directory with two subdirectories ends the chain, and the chains below merge",
      paths: ["src/ui/kit/button.tsx", "src/api/client.ts"],
      rows: ["src/", "  api/", "    client.ts", "  ui/kit/", "    button.tsx"],
    },
    { name: "directories come before files, each sorted", paths: ["z.md", "b/x", "a.md", "a/y"], rows: ["a/", "  y", "b/", "  x", "a.md", "z.md"] },
    { name: "empty segments are dropped and empty paths skipped", paths: ["/docs//guide.md", "", "/"], rows: ["docs/", "  guide.md"] },
  ])("$name", ({ paths, rows }) => {
    expect(shape(paths)).toEqual(rows);
  });

  it("keeps the changed file record on its row", () => {
    const rows = fileTreeRows(buildFileTree([{ path: "a/b.ts", changeType: "rename", addedLines: 3, deletedLines: 2 }]));
    expect(rows[1]).toMatchObject({ kind: "file", file: { path: "a/b.ts", changeType: "rename", addedLines: 3 } });
  });
});
