// @vitest-environment jsdom
import { act, cleanup, render } from "@testing-library/react";
import { afterEach, beforeEach, expect, it, vi } from "vitest";
import type { Run } from "../api/pipeline-types";
import { formatStartedAgo } from "../i18n/relative-time";
import { formatRunDuration } from "./pipeline-format";
import { useRunClock } from "./use-run-clock";

const NOW = Date.parse("2026-11-02T12:00:00.000Z");

beforeEach(() => {
  vi.useFakeTimers();
  vi.setSystemTime(NOW);
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function run(status: Run["status"], startedAt: string | null): Run {
  return { id: 1, pipelineId: 1, pipelineName: "api-ci", buildNumber: "1", branch: "main", status, result: null, startedAt, finishedAt: null, canRequeue: false, webUrl: "" };
}

// The texts a card shows against the clock, and how often it rendered them.
function watch(shown: Run) {
  const texts: string[] = [];
  function Card() {
    const now = useRunClock(shown);
    const text = `${formatStartedAgo(shown.startedAt, now)} · ${formatRunDuration(shown.startedAt, shown.finishedAt, now)}`;
    texts.push(text);
    return <span>{text}</span>;
  }
  render(<Card />);
  return texts;
}

const ago = (ms: number) => new Date(NOW - ms).toISOString();

// Every render shows a new text: the clock wakes when, and only when, the card's texts change.
it.each([
  { name: "a run in its first minute", shown: run("in_progress", ago(10_500)), renders: 60 },
  { name: "a run of ten minutes", shown: run("in_progress", ago(600_000)), renders: 60 },
  { name: "a run two days old shows minutes", shown: run("in_progress", ago(2 * 86_400_000 + 30_000)), renders: 1 },
  { name: "a queued run not started", shown: run("not_started", null), renders: 0 },
  { name: "a finished run", shown: { ...run("completed", ago(600_000)), finishedAt: ago(1_000) }, renders: 0 },
])("$name renders $renders times in a minute", ({ shown, renders }) => {
  const texts = watch(shown);
  const first = texts.length;
  // A second at a time: one act would fold the minute's renders into one.
  for (let second = 0; second < 60; second++) act(() => vi.advanceTimersByTime(1_000));
  const later = texts.slice(first);
  expect(later).toHaveLength(renders);
  expect(new Set([texts[first - 1], ...later]).size).toBe(renders + 1);
});
