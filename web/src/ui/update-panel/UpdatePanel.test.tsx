// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setLocale } from "../../i18n/locale-store";
import { INITIAL_NAVIGATION, useNavigationStore } from "../../stores/navigation-store";

const listeners = new Set<{ event: string; handler: (payload: unknown) => void }>();
const emit = (event: string, payload: unknown) => {
  for (const listener of listeners) if (listener.event === event) listener.handler(payload);
};
vi.mock("../../lib/bridge", () => ({
  listen: async (event: string, handler: (payload: unknown) => void) => {
    const listener = { event, handler };
    listeners.add(listener);
    return () => listeners.delete(listener);
  },
  invoke: (command: string) =>
    command === "app_info"
      ? Promise.resolve({ name: "Brinkel", version: "0.1.9", buildNumber: "", channel: "stable", architecture: "x" })
      : Promise.reject(new Error(`not mocked: ${command}`)),
}));

const api = { checkForUpdates: vi.fn(), installUpdate: vi.fn() };
vi.mock("../../api/client", () => ({ ApiClient: api }));

const { UpdatePanel } = await import("./UpdatePanel");
const { createQueryClient } = await import("../../data/query-client");

const release = {
  available: true,
  currentVersion: "0.1.9",
  latestVersion: "0.2.0",
  notes: "",
  publishedAt: null,
  updateId: "0123456789abcdef0123456789abcdef",
};
const progress = (updateId: string, downloadedBytes: number, totalBytes: number | null) => ({
  updateId,
  phase: "downloading",
  downloadedBytes,
  totalBytes,
  errorCode: null,
});

beforeEach(() => {
  setLocale("en");
  useNavigationStore.setState({ ...INITIAL_NAVIGATION });
  api.checkForUpdates.mockResolvedValue(release);
  api.installUpdate.mockReturnValue(new Promise(() => {}));
});
afterEach(() => {
  cleanup();
  vi.clearAllMocks();
  listeners.clear();
});

function show() {
  render(
    <QueryClientProvider client={createQueryClient()}>
      <UpdatePanel startup />
      <UpdatePanel />
    </QueryClientProvider>,
  );
}

describe("UpdatePanel", () => {
  it("checks, confirms and installs the release it showed, and shows only that release's progress", async () => {
    show();
    expect(await screen.findByText("Version 0.1.9")).toBeTruthy();
    expect(screen.queryByRole("complementary")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Check for updates" }));
    expect(await screen.findByText("Version 0.2.0 is available. Review the changes and install the update.")).toBeTruthy();
    // The startup notice sees the same check.
    expect(screen.getByRole("complementary", { name: "New update notification" })).toBeTruthy();

    fireEvent.click(screen.getByRole("button", { name: "Install update" }));
    const dialog = screen.getByRole("dialog", { name: "Update Brinkel" });
    expect(dialog.textContent).toContain("No release notes were provided.");
    fireEvent.click(screen.getByRole("button", { name: "Install and restart" }));
    await waitFor(() => expect(api.installUpdate).toHaveBeenCalledWith(release.updateId));
    await waitFor(() => expect(screen.getByRole("button", { name: "Check for updates" }).hasAttribute("disabled")).toBe(true));
    expect(screen.getByRole("button", { name: "Later" }).hasAttribute("disabled")).toBe(true);

    act(() => emit("update-progress", progress("another", 10, 20)));
    expect(screen.queryByRole("progressbar")).toBeNull();
    act(() => emit("update-progress", progress(release.updateId, 1536, 4096)));
    const bars = screen.getAllByRole("progressbar", { name: "Update download" });
    expect(bars).toHaveLength(2);
    expect(bars[0]!.getAttribute("aria-valuenow")).toBe("38");
    expect(screen.getAllByText("1.5 KB / 4.0 KB · 38%")).toHaveLength(2);
    act(() => emit("update-progress", progress(release.updateId, 5000, null)));
    expect(screen.getAllByText("4.9 KB")).toHaveLength(2);
    expect(screen.getAllByRole("progressbar")[0]!.hasAttribute("aria-valuenow")).toBe(false);
  });

  it("shows a failed check with its code and hides the startup notice in the settings view", async () => {
    api.checkForUpdates.mockRejectedValue({ code: "UPDATE_NETWORK", message: "업데이트 서버에 연결할 수 없습니다.", retryable: true, messageKey: "errors.UPDATE_NETWORK" });
    show();
    fireEvent.click(await screen.findByRole("button", { name: "Check for updates" }));
    expect(await screen.findByText("Could not check for updates. Please retry.")).toBeTruthy();
    expect(screen.getAllByRole("alert")[0]!.textContent).toMatch(/^\[UPDATE_NETWORK\] /);
    // The failure is the settings panel's own; the startup notice only shows its own checks.
    expect(screen.queryByRole("complementary")).toBeNull();
  });

  it("hides the startup notice in the settings view and after Later", async () => {
    show();
    fireEvent.click(await screen.findByRole("button", { name: "Check for updates" }));
    expect(await screen.findByRole("complementary", { name: "New update notification" })).toBeTruthy();
    act(() => useNavigationStore.setState({ view: "settings" }));
    expect(screen.queryByRole("complementary")).toBeNull();
    act(() => useNavigationStore.setState({ view: "pr" }));
    fireEvent.click(screen.getByRole("button", { name: "Later" }));
    expect(screen.queryByRole("complementary")).toBeNull();
  });
});
