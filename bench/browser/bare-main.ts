// The reference: the same diff's lines, marked as the viewer marks them, in one <pre>.
import { BIG_MARKER, bigDiff } from "./big-diff";

const diff = bigDiff("src/big.ts", BIG_MARKER);
const marks = { added: "+", deleted: "-", context: " " } as const;
const pre = document.getElementById("diff")!;

document.getElementById("open")!.addEventListener("click", () => {
  const lines: string[] = [];
  for (const hunk of diff.hunks) {
    lines.push(`@@ -${hunk.oldStart} +${hunk.newStart} @@`);
    for (const line of hunk.lines) lines.push(`${marks[line.kind]}${line.content}`);
  }
  pre.textContent = lines.join("\n");
});
