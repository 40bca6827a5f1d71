import type { DiffLineKind, FileDiffDto } from "../../api/review-types";

export type DiffRow =
  | { kind: "hunk"; hunk: number; oldStart: number; newStart: number }
  | { kind: DiffLineKind; hunk: number; oldNumber: number | null; newNumber: number | null; content: string };

// One flat list of header and line rows, so that a virtual list can draw any slice of it.
export function diffRows(diff: FileDiffDto): DiffRow[] {
  const rows: DiffRow[] = [];
  diff.hunks.forEach((hunk, index) => {
    rows.push({ kind: "hunk", hunk: index, oldStart: hunk.oldStart, newStart: hunk.newStart });
    let oldLine = hunk.oldStart;
    let newLine = hunk.newStart;
    for (const line of hunk.lines) {
      rows.push({
        kind: line.kind,
        hunk: index,
        oldNumber: line.kind === "added" ? null : oldLine,
        newNumber: line.kind === "deleted" ? null : newLine,
        content: line.content,
      });
      if (line.kind !== "added") oldLine += 1;
      if (line.kind !== "deleted") newLine += 1;
    }
  });
  return rows;
}

export interface LineCounts {
  added: number;
  deleted: number;
}

export function diffLineCounts(diff: FileDiffDto): LineCounts {
  const counts = { added: 0, deleted: 0 };
  for (const hunk of diff.hunks) {
    for (const line of hunk.lines) {
      if (line.kind === "added") counts.added += 1;
      else if (line.kind === "deleted") counts.deleted += 1;
    }
  }
  return counts;
}

export function hunkHeaderText(row: { oldStart: number; newStart: number }): string {
  return `@@ -${row.oldStart} +${row.newStart} @@`;
}

export const LINE_MARKS: Readonly<Record<DiffLineKind, string>> = { added: "+", deleted: "-", context: " " };
