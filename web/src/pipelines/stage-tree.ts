import type { RecordState, TimelineRecord } from "../api/pipeline-types";

export interface StageNode {
  record: TimelineRecord;
  children: StageNode[];
}

export interface CurrentStage {
  path: string[];
  concurrentCount: number;
  state: Extract<RecordState, "in_progress" | "pending">;
}

const collator = new Intl.Collator();

function compareMissingLast<T>(a: T | null, b: T | null, compare: (x: T, y: T) => number): number {
  if (a === null && b === null) return 0;
  if (a === null) return 1;
  if (b === null) return -1;
  return compare(a, b);
}

function pathOf(record: TimelineRecord, byId: ReadonlyMap<string, TimelineRecord>): string[] {
  const path = [record.name];
  const visited = new Set([record.id]);
  let parent = record.parentId;
  while (parent !== null && !visited.has(parent)) {
    visited.add(parent);
    const found = byId.get(parent);
    if (!found) break;
    path.unshift(found.name);
    parent = found.parentId;
  }
  return path;
}

export function currentStage(records: readonly TimelineRecord[]): CurrentStage | null {
  const byId = new Map(records.map((record) => [record.id, record]));
  const running = records.filter((record) => record.state === "in_progress");
  const runningParents = new Set(running.map((record) => record.parentId));
  const leaves = running.filter((record) => !runningParents.has(record.id));
  let candidates = leaves;
  if (candidates.length === 0) candidates = records.filter((record) => record.state === "pending" && record.kind === "stage");
  if (candidates.length === 0) candidates = records.filter((record) => record.state === "pending");
  if (candidates.length === 0) return null;
  const ranked = candidates
    .map((record) => ({ record, path: pathOf(record, byId) }))
    .sort(
      (a, b) =>
        b.path.length - a.path.length ||
        compareMissingLast(a.record.startedAt, b.record.startedAt, (x, y) => collator.compare(x, y)) ||
        compareMissingLast(a.record.order, b.record.order, (x, y) => x - y) ||
        collator.compare(a.record.name, b.record.name) ||
        collator.compare(a.record.id, b.record.id),
    );
  return {
    path: ranked[0].path,
    concurrentCount: Math.max(0, leaves.length - 1),
    state: running.length > 0 ? "in_progress" : "pending",
  };
}

function compareNodes(a: StageNode, b: StageNode): number {
  return (
    compareMissingLast(a.record.order, b.record.order, (x, y) => x - y) ||
    collator.compare(a.record.startedAt ?? "", b.record.startedAt ?? "") ||
    collator.compare(a.record.name, b.record.name) ||
    collator.compare(a.record.id, b.record.id)
  );
}

export function buildStageTree(records: readonly TimelineRecord[]): StageNode[] {
  const nodes = new Map<string, StageNode>();
  for (const record of records) nodes.set(record.id, { record, children: [] });
  const roots: StageNode[] = [];
  for (const node of nodes.values()) {
    const parent = node.record.parentId === null ? undefined : nodes.get(node.record.parentId);
    if (parent && parent !== node) parent.children.push(node);
    else roots.push(node);
  }
  const sortLevel = (level: StageNode[]) => {
    level.sort(compareNodes);
    for (const node of level) sortLevel(node.children);
  };
  sortLevel(roots);
  return roots;
}
