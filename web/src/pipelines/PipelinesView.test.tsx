// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { catalogs } from "../i18n/catalogs";
import { setLocale } from "../i18n/locale-store";
import { usePipelineFilterStore } from "../stores/pipeline-filter-store";
import { useWorkspaceStore } from "../stores/workspace-store";
import type { Pipeline, Run } from "../api/pipeline-types";
import { testQueryClient } from "../test/fake-bridge";

type Handler = (args: Record<string, unknown>) => unknown;
const handlers = new Map<string, Handler>();
const invoke = vi.fn(async (command: string, args: Record<string, unknown> = {}) => {
  const handler = handlers.get(command);
  if (!handler) throw new Error(`unexpected command ${command}`);
  return handler(args);
});
vi.mock("../lib/bridge", () => ({
  invoke: (command: string, args: Record<string, unknown>) => invoke(command, args),
  listen: async () => () => {},
}));

const { PipelinesView } = await import("./PipelinesView");

const msg = (key: string) => catalogs.en[`common.message.${key}`];

function run(id: number, overrides: Partial<Run> = {}): Run {
  return {
    id,
    pipelineId: 1,
    pipelineName: "api-ci",
    buildNumber: `2026.${id}`,
    branch: "main",
    status: "completed",
    result: "failed",
    startedAt: "2026-11-02T09:00:00+00:00",
    finishedAt: "2026-11-02T09:01:00+00:00",
    canRequeue: true,
    webUrl: `https://dev.azure.com/contoso/Web/_build/results?buildId=${id}`,
    ...overrides,
  };
}

function pipeline(id: number, name: string, latestBuild: Run | null, queueStatus: Pipeline["queueStatus"] = "enabled"): Pipeline {
  return { id, name, path: "\\", queueStatus, webUrl: "", latestBuild };
}

const calls = (command: string) => invoke.mock.calls.filter(([name]) => name === command).map(([, args]) => args);

function show() {
  const client = testQueryClient();
  render(
    <QueryClientProvider client={client}>
      <PipelinesView />
    </QueryClientProvider>,
  );
}

beforeEach(() => {
  setLocale("en");
  invoke.mockClear();
  handlers.clear();
  handlers.set("get_account", () => ({ id: "a1", displayName: "Mina" }));
  useWorkspaceStore.setState({ accountId: "a1", org: "contoso", orgId: "o1", project: "Web", projectId: "p1", hydration: "ready" });
  usePipelineFilterStore.setState({ workspaceKey: null, selectedPipelineId: null, pinned: [], pinnedOnly: false, myBranchOnly: false });
});

afterEach(() => cleanup());

describe("pipelines view", () => {
  it("says why a pipeline cannot be rerun and keeps its button disabled", async () => {
    handlers.set("list_pipelines", () => [pipeline(1, "api-ci", null), pipeline(2, "paused-ci", run(3, { pipelineId: 2 }), "paused")]);
    show();
    await screen.findByText(msg("rerunAndLogsAreUnavailableUntilTheFirstRun"));
    expect(screen.getByText(msg("noRuns"))).toBeTruthy();
    expect(screen.getAllByText(msg("queuePaused")).length).toBe(2); // the badge and the reason
    for (const button of screen.getAllByRole("button", { name: new RegExp(msg("rerunLatestVariant2")) }))
      expect((button as HTMLButtonElement).disabled).toBe(true);
  });

  it("sends one requeue for two quick clicks", async () => {
    handlers.set("list_pipelines", () => [pipeline(1, "api-ci", run(7))]);
    let finish: (value: Run) => void = () => {};
    handlers.set("requeue_build", () => new Promise<Run>((resolve) => (finish = resolve)));
    show();
    const rerun = await screen.findByRole("button", { name: `api-ci ${msg("rerunLatestVariant2")}` });
    fireEvent.click(rerun);
    fireEvent.click(rerun);
    await waitFor(() => expect(calls("requeue_build").length).toBe(1));
    expect(calls("requeue_build")[0]).toEqual({ org: "contoso", project: "Web", buildId: 7 });
    finish(run(8, { status: "not_started", result: null }));
    await waitFor(() => expect(calls("list_pipelines").length).toBeGreaterThan(1));
  });

  it("returns to the overview with a notice when the selected pipeline is gone", async () => {
    handlers.set("list_pipelines", () => [pipeline(1, "api-ci", run(7))]);
    usePipelineFilterStore.setState({ workspaceKey: JSON.stringify(["a1", "contoso", "Web"]), selectedPipelineId: 9 });
    show();
    await screen.findByText(msg("pipelineNotFound"));
    expect(usePipelineFilterStore.getState().selectedPipelineId).toBeNull();
  });
});
