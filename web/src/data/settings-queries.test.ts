import { describe, expect, it } from "vitest";
import { uniquePipelines } from "./settings-queries";

describe("uniquePipelines", () => {
  it("keeps one entry per pipeline in order of first appearance, named by its first build", () => {
    const builds = [
      { pipelineId: 7, pipelineName: "deploy" },
      { pipelineId: 3, pipelineName: "ci" },
      { pipelineId: 7, pipelineName: "deploy (renamed)" },
    ];
    expect(uniquePipelines(builds)).toEqual([
      { id: 7, name: "deploy" },
      { id: 3, name: "ci" },
    ]);
    expect(uniquePipelines([])).toEqual([]);
  });
});
