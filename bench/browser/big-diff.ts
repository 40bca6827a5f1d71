import type { FileDiffDto } from "../../web/src/api/review-types";

export const HUNKS = 400;
export const LINES_PER_HUNK = 50;
// 3 context lines, 22 deleted, 22 added, 3 context: 50 lines a hunk, 20,000 in all.
const CONTEXT = 3;
const CHANGED = (LINES_PER_HUNK - 2 * CONTEXT) / 2;
const GAP = 40;

function code(marker: string, line: number): string {
  return `${marker}·${line}  const value_${line % 97} = compute(options.item_${line % 13}, ${line}); // keep the width of real code`;
}

// A 20,000-line diff in 400 hunks, the same on both pages. The first line names the file, so
// the pages can tell its rows from another file's.
export function bigDiff(path: string, marker: string): FileDiffDto {
  const hunks: FileDiffDto["hunks"] = [];
  let oldLine = 1;
  let newLine = 1;
  for (let hunk = 0; hunk < HUNKS; hunk++) {
    const lines: FileDiffDto["hunks"][number]["lines"] = [];
    const oldStart = oldLine;
    const newStart = newLine;
    for (let n = 0; n < CONTEXT; n++) lines.push({ kind: "context", content: code(marker, oldLine + n) });
    for (let n = 0; n < CHANGED; n++) lines.push({ kind: "deleted", content: code(marker, oldLine + CONTEXT + n) });
    for (let n = 0; n < CHANGED; n++) lines.push({ kind: "added", content: `${code(marker, newLine + CONTEXT + n)} changed` });
    for (let n = 0; n < CONTEXT; n++) lines.push({ kind: "context", content: code(marker, oldLine + CONTEXT + CHANGED + n) });
    hunks.push({ oldStart, newStart, lines });
    oldLine += 2 * CONTEXT + CHANGED + GAP;
    newLine += 2 * CONTEXT + CHANGED + GAP;
  }
  return { path, hunks };
}

export const BIG_MARKER = "big";
export const SMALL_MARKER = "small";
