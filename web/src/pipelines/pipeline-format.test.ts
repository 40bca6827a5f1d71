import { beforeEach, describe, expect, it } from "vitest";
import { setLocale } from "../i18n/locale-store";
import {
  countRunningPipelines,
  displayBadge,
  formatRunDuration,
  formatStartedAgo,
  overviewRefetchInterval,
  runsRefetchInterval,
  timelineRefetchInterval,
} from "./pipeline-format";
import type { Pipeline, Run } from "./pipeline-types";

function run(overrides: Partial<Run> = {}): Run {
  return {
    id: 1,
    pipelineId: 2,
    pipelineName: "CI",
    buildNumber: "1",
    branch: "main",
    status: "completed",
    result: "succeeded",
    startedAt: "2024-05-01T10:00:00Z",
    finishedAt: null,
    canRequeue: true,
    webUrl: "https://example/1",
    ...overrides,
  };
}

function pipeline(latestBuild: Run | null): Pipeline {
  return { id: 2, name: "CI", path: "\\", queueStatus: "enabled", webUrl: "", latestBuild };
}

const start = Date.parse("2024-05-01T10:00:00Z");

describe("pipeline formats", () => {
  beforeEach(() => setLocale("en"));

  it("counts durations in seconds, minutes and hours", () => {
    const cases: [number, string][] = [
      [59, "59s"],
      [61, "1m 1s"],
      [3_661, "1h 1m 1s"],
    ];
    for (const [seconds, text] of cases) expect(formatRunDuration(run().startedAt, null, start + seconds * 1000)).toBe(text);
    expect(formatRunDuration(null, null, start)).toBe("-");
    expect(formatRunDuration("not a date", null, start)).toBe("-");
  });

  it("reads just now under a minute and a minute ago at sixty seconds", () => {
    expect(formatStartedAgo(run().startedAt, start + 59_000)).toBe("Just now");
    expect(formatStartedAgo(run().startedAt, start + 60_000)).toBe("1 minute ago");
  });

  it("shows a completed run without a result as queued", () => {
    expect(displayBadge(run({ result: null }))).toEqual({ label: "Queued", variant: "outline", spinner: false });
    expect(displayBadge(run({ status: "canceling", result: null })).spinner).toBe(true);
  });

  it("polls fast only while something runs and slow after a failure", () => {
    expect(runsRefetchInterval([run(), run({ status: "in_progress" })], false)).toBe(5_000);
    expect(runsRefetchInterval([run()], false)).toBe(30_000);
    expect(runsRefetchInterval([run({ status: "in_progress" })], true)).toBe(30_000);
    const running = [pipeline(run({ status: "not_started" })), pipeline(null)];
    expect(overviewRefetchInterval(running, false, false)).toBe(5_000);
    expect(overviewRefetchInterval(running, true, false)).toBe(30_000);
    expect(countRunningPipelines(running)).toBe(1);
    expect(timelineRefetchInterval(run(), false)).toBe(false);
    expect(timelineRefetchInterval(run({ status: "in_progress" }), true)).toBe(30_000);
  });
});
