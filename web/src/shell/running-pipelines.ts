import { countRunningPipelines } from "../data/pipeline-polling";
import type { Pipeline } from "../api/pipeline-types";
import { translate } from "../i18n/text";
import type { SidebarIndicator } from "../ui/sidebar-nav-item";
import { lastCheckedText } from "./pr-activity";

export interface RunningPipelinesInput {
  pipelines: readonly Pipeline[] | undefined;
  error: boolean;
  lastCheckedAt: number;
}

// Nothing while no pipeline runs; after a failed refetch the old count stays, faded, with its time.
export function runningPipelinesIndicator({ pipelines, error, lastCheckedAt }: RunningPipelinesInput): SidebarIndicator | undefined {
  const running = countRunningPipelines(pipelines);
  if (running === 0) return undefined;
  const checked = error ? `, ${lastCheckedText(lastCheckedAt)}` : "";
  return {
    count: running,
    variant: "running",
    attention: false,
    accessibleLabel: translate("common.message.pipelinesValueRunningValue", { p0: running, p1: checked }),
    tooltip: translate("common.message.valueRunningPipelinesValue", { p0: running, p1: checked }),
    stale: error,
    staleAt: lastCheckedAt,
  };
}
