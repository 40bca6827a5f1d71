import type { ChangedFileDto } from "../../api/review-types";

export interface TreeDirectory {
  name: string;
  directories: Map<string, TreeDirectory>;
  files: ChangedFileDto[];
}

export type TreeRow =
  | { kind: "directory"; name: string; depth: number; key: string }
  | { kind: "file"; name: string; depth: number; file: ChangedFileDto };

function directory(name: string): TreeDirectory {
  return { name, directories: new Map(), files: [] };
}

export function buildFileTree(files: readonly ChangedFileDto[]): TreeDirectory {
  const root = directory("");
  for (const file of files) {
    const segments = file.path.split("/").filter((segment) => segment !== "");
    if (segments.length === 0) continue;
    let at = root;
    for (const segment of segments.slice(0, -1)) {
      let next = at.directories.get(segment);
      if (!next) {
        next = directory(segment);
        at.directories.set(segment, next);
      }
      at = next;
    }
    at.files.push(file);
  }
  return root;
}

function lastSegment(path: string): string {
  const segments = path.split("/").filter((segment) => segment !== "");
  return segments[segments.length - 1] ?? path;
}

// A directory holding nothing but one subdirectory takes no row of its own.
function mergeChain(start: TreeDirectory): { name: string; node: TreeDirectory } {
  let name = start.name;
  let node = start;
  while (node.files.length === 0 && node.directories.size === 1) {
    const [only] = node.directories.values();
    name = `${name}/${only.name}`;
    node = only;
  }
  return { name, node };
}

export function fileTreeRows(root: TreeDirectory): TreeRow[] {
  const rows: TreeRow[] = [];
  const walk = (node: TreeDirectory, depth: number, prefix: string) => {
    const directories = [...node.directories.values()].map(mergeChain).sort((a, b) => a.name.localeCompare(b.name));
    for (const { name, node: child } of directories) {
      const key = `${prefix}${name}/`;
      rows.push({ kind: "directory", name, depth, key });
      walk(child, depth + 1, key);
    }
    const files = [...node.files].sort((a, b) => lastSegment(a.path).localeCompare(lastSegment(b.path)));
    for (const file of files) rows.push({ kind: "file", name: lastSegment(file.path), depth, file });
  };
  walk(root, 0, "");
  return rows;
}
