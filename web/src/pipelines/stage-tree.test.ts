import { describe, expect, it } from "vitest";
import type { TimelineRecord } from "../api/pipeline-types";
import { buildStageTree, currentStage } from "./stage-tree";

function record(id: string, overrides: Partial<TimelineRecord> = {}): TimelineRecord {
  return {
    id,
    parentId: null,
    kind: "task",
    name: id,
    state: "completed",
    result: "succeeded",
    order: null,
    startedAt: null,
    finishedAt: null,
    logAvailable: false,
    ...overrides,
  };
}

describe("stage tree", () => {
  it("makes records with an unknown parent roots and sorts every level", () => {
    const tree = buildStageTree([
      record("b", { parentId: "s", order: 2 }),
      record("a", { parentId: "s", order: 1 }),
      record("s", { kind: "stage" }),
      record("orphan", { parentId: "missing" }),
    ]);
    expect(tree.map((node) => node.record.id)).toEqual(["orphan", "s"]);
    expect(tree[1].children.map((node) => node.record.id)).toEqual(["a", "b"]);
  });

  it("names the job that started first and counts the other running leaves", () => {
    const stage = currentStage([
      record("s", { kind: "stage", name: "Build", state: "in_progress" }),
      record("j2", { kind: "job", name: "Linux", parentId: "s", state: "in_progress", startedAt: "2024-05-01T10:02:00Z" }),
      record("j1", { kind: "job", name: "Windows", parentId: "s", state: "in_progress", startedAt: "2024-05-01T10:01:00Z" }),
    ]);
    expect(stage).toEqual({ path: ["Build", "Windows"], concurrentCount: 1, state: "in_progress" });
  });

  it("falls back to the pending stage that starts first", () => {
    const stage = currentStage([
      record("late", { kind: "stage", state: "pending", startedAt: "2024-05-01T10:05:00Z" }),
      record("early", { kind: "stage", state: "pending", startedAt: "2024-05-01T10:01:00Z" }),
    ]);
    expect(stage?.path).toEqual(["early"]);
    expect(stage?.state).toBe("pending");
    expect(currentStage([record("done")])).toBeNull();
  });
});
