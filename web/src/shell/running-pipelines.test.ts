import { afterEach, describe, expect, it } from "vitest";
import { formattersFor } from "../i18n/formatters";
import { setLocale } from "../i18n/locale-store";
import { formatText } from "../i18n/text";
import type { BuildStatus, Pipeline } from "../api/pipeline-types";
import { indicatorShown, indicatorText } from "../ui/sidebar-nav-item";
import { runningPipelinesIndicator } from "./running-pipelines";

afterEach(() => setLocale("ko"));

const t = (key: string, args?: Record<string, unknown>) => formatText("en", `common.message.${key}`, args);
const at = Date.UTC(2026, 0, 2, 3, 4, 5);

function pipeline(id: number, status: BuildStatus | null): Pipeline {
  const latestBuild =
    status === null
      ? null
      : { id: id * 10, pipelineId: id, pipelineName: `p${id}`, buildNumber: "1", branch: "main", status, result: null, startedAt: null, finishedAt: null, canRequeue: false, webUrl: "" };
  return { id, name: `p${id}`, path: "\\", queueStatus: "enabled", webUrl: "", latestBuild };
}

describe("running pipelines indicator", () => {
  it.each<[string, Pipeline[] | undefined, number]>([
    ["no answer yet", undefined, 0],
    ["only finished runs or none", [pipeline(1, "completed"), pipeline(2, null)], 0],
    ["queued, running and canceling count; finished do not", [pipeline(1, "not_started"), pipeline(2, "in_progress"), pipeline(3, "canceling"), pipeline(4, "completed")], 3],
  ])("%s", (_name, pipelines, running) => {
    setLocale("en");
    const indicator = runningPipelinesIndicator({ pipelines, error: false, lastCheckedAt: at });
    if (running === 0) return expect(indicator).toBeUndefined();
    expect(indicatorShown(indicator)).toBe(true);
    expect(indicatorText(indicator!)).toBe(String(running));
    expect(indicator).toMatchObject({ variant: "running", stale: false });
    expect(indicator!.accessibleLabel).toBe(t("pipelinesValueRunningValue", { p0: running, p1: "" }));
    expect(indicator!.tooltip).toBe(t("valueRunningPipelinesValue", { p0: running, p1: "" }));
  });

  it("keeps the count of the last answer, faded, with its time after a failed refetch", () => {
    setLocale("en");
    const indicator = runningPipelinesIndicator({ pipelines: [pipeline(1, "in_progress")], error: true, lastCheckedAt: at });
    const checked = `, ${t("lastCheckedValue", { p0: formattersFor("en").clock.format(at) })}`;
    expect(indicator).toMatchObject({ count: 1, stale: true, staleAt: at });
    expect(indicator!.accessibleLabel).toBe(t("pipelinesValueRunningValue", { p0: 1, p1: checked }));
    expect(indicator!.tooltip).toBe(t("valueRunningPipelinesValue", { p0: 1, p1: checked }));
  });
});
