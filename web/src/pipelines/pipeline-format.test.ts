import { beforeEach, describe, expect, it } from "vitest";
import { setLocale } from "../i18n/locale-store";
import { countRunningPipelines, overviewRefetchInterval, runsRefetchInterval, timelineRefetchInterval } from "../data/pipeline-polling";
import { formatStartedAgo } from "../i18n/relative-time";
import { displayBadge, formatRunDuration, formatStartedAt, logPreviewCaption } from "./pipeline-format";
import type { Pipeline, Run } from "../api/pipeline-types";
import { formatDateTime } from "../i18n/formatters";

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

  it("counts durations in seconds, minutes, hours and days, in both languages", () => {
    const cases: [number, string, string][] = [
      [59, "59s", "59초"],
      [61, "1m 1s", "1분 1초"],
      [3_661, "1h 1m 1s", "1시간 1분 1초"],
      [86_399, "23h 59m 59s", "23시간 59분 59초"],
      [86_400, "1d 0h 0m", "1일 0시간 0분"],
      [3_801_029, "43d 23h 50m", "43일 23시간 50분"],
    ];
    for (const [seconds, en, ko] of cases) {
      expect(formatRunDuration(run().startedAt, null, start + seconds * 1000)).toBe(en);
      setLocale("ko");
      expect(formatRunDuration(run().startedAt, null, start + seconds * 1000)).toBe(ko);
      setLocale("en");
    }
    expect(formatRunDuration(null, null, start)).toBe("-");
    expect(formatRunDuration("not a date", null, start)).toBe("-");
  });

  it.each([
    [4, false, true, "Last 4 lines · Credentials redacted", "마지막 4줄 · 자격 증명 가림 처리됨"],
    [1, true, false, "Last 1 line · Partial preview", "마지막 1줄 · 일부 미리보기"],
    [2, true, true, "Last 2 lines · Partial preview · Credentials redacted", "마지막 2줄 · 일부 미리보기 · 자격 증명 가림 처리됨"],
    [0, false, false, "Last 0 lines", "마지막 0줄"],
  ])("captions a log preview of %d lines with one separator per note", (count, truncated, redacted, en, ko) => {
    expect(logPreviewCaption(count, truncated, redacted)).toBe(en);
    setLocale("ko");
    expect(logPreviewCaption(count, truncated, redacted)).toBe(ko);
  });

  it("shows a start time in the language's one date format, and an unreadable one as a dash", () => {
    for (const locale of ["en", "ko"] as const) {
      setLocale(locale);
      expect(formatStartedAt("2024-05-01T10:00:00Z")).toBe(formatDateTime("2024-05-01T10:00:00Z"));
    }
    expect(formatStartedAt("not a date")).toBe("-");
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
