// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";
import { setLocale } from "../i18n/locale-store";
import { INITIAL_NAVIGATION, useNavigationStore } from "../stores/navigation-store";
import { useWorkspaceStore } from "../stores/workspace-store";

const api = {
  listOrganizations: vi.fn(),
  listProjects: vi.fn(),
  listPullRequests: vi.fn(),
  setWorkspaceSelection: vi.fn(),
};
vi.mock("../api/client", () => ({ ApiClient: api }));

const { CommandPalette } = await import("./CommandPalette");
const { createQueryClient } = await import("../data/query-client");

const contoso = { id: "o1", name: "contoso" };
const fabrikam = { id: "o2", name: "fabrikam" };
const web = { id: "p1", name: "web", orgName: "contoso" };
const api2 = { id: "p2", name: "api", orgName: "contoso" };
const pr = (id: number, title: string, author: string) => ({ id, title, author, repoId: "r1", project: "web" });

beforeAll(() => {
  // cmdk scrolls the highlighted entry into view, which jsdom lacks.
  Element.prototype.scrollIntoView = () => {};
  globalThis.ResizeObserver ??= class {
    observe() {}
    unobserve() {}
    disconnect() {}
  } as unknown as typeof ResizeObserver;
});

beforeEach(() => {
  setLocale("en");
  useNavigationStore.setState({ ...INITIAL_NAVIGATION });
  useWorkspaceStore.getState().reset();
  useWorkspaceStore.getState().beginHydration("a1");
  useWorkspaceStore.getState().finishHydration(contoso, web);
  api.listOrganizations.mockResolvedValue([contoso, fabrikam]);
  api.listProjects.mockResolvedValue([web, api2]);
  api.listPullRequests.mockResolvedValue([pr(42, "Fix login", "dana"), pr(7, "Web polish", "lee")]);
  api.setWorkspaceSelection.mockResolvedValue(null);
});
afterEach(() => {
  cleanup();
  vi.clearAllMocks();
});

function show() {
  render(
    <QueryClientProvider client={createQueryClient()}>
      <input aria-label="elsewhere" />
      <CommandPalette />
    </QueryClientProvider>,
  );
}

const options = () => screen.queryAllByRole("option").map((option) => option.textContent);

describe("CommandPalette", () => {
  it("toggles with Ctrl+K from a text field but not with Ctrl+Alt+K", async () => {
    show();
    const field = screen.getByLabelText("elsewhere");
    fireEvent.keyDown(field, { key: "k", ctrlKey: true, altKey: true });
    expect(screen.queryByRole("dialog")).toBeNull();
    fireEvent.keyDown(field, { key: "K", ctrlKey: true, shiftKey: true });
    expect(await screen.findByRole("dialog", { name: "Command palette" })).toBeTruthy();
    await waitFor(() => expect(options()).toHaveLength(6));
    expect(screen.queryByText("No results found.")).toBeNull();
    fireEvent.keyDown(window, { key: "k", metaKey: true });
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("finds a pull request by its number and opens it", async () => {
    show();
    act(() => useNavigationStore.getState().setPaletteOpen(true));
    await waitFor(() => expect(options()).toHaveLength(6));
    fireEvent.change(screen.getByPlaceholderText("Search organizations, projects and PRs…"), { target: { value: "pr 42" } });
    await waitFor(() => expect(options()[0]).toContain("Fix login"));
    // Groups without a match are hidden, headings and all.
    expect(screen.getByText("Organization").closest("[cmdk-group]")?.hasAttribute("hidden")).toBe(true);
    expect(screen.getByText("Pull Request").closest("[cmdk-group]")?.hasAttribute("hidden")).toBe(false);
    fireEvent.click(screen.getByRole("option", { name: /Fix login/ }));
    const state = useNavigationStore.getState();
    expect(state.selectedPr).toEqual({ prId: 42, repoId: "r1", project: "web" });
    expect(state.view).toBe("pr");
    expect(state.paletteOpen).toBe(false);
  });

  it("marks the current choices and stores a project switch", async () => {
    show();
    act(() => useNavigationStore.getState().setPaletteOpen(true));
    await waitFor(() => expect(options()).toHaveLength(6));
    expect(options().filter((text) => text?.endsWith("Current"))).toEqual(["contosoCurrent", "webCurrent"]);
    fireEvent.click(screen.getByRole("option", { name: /^api/ }));
    expect(useWorkspaceStore.getState().project).toBe("api");
    await waitFor(() => expect(api.setWorkspaceSelection).toHaveBeenCalledWith("o1", "p2"));
    expect(useNavigationStore.getState().paletteOpen).toBe(false);
  });

  it("offers no switch while a pull request creation is unresolved", async () => {
    useNavigationStore.setState({ prCreationLocked: true });
    show();
    act(() => useNavigationStore.getState().setPaletteOpen(true));
    expect(await screen.findByText("No results found.")).toBeTruthy();
    expect(screen.getByText("Organization")).toBeTruthy();
    expect(screen.getByText("Pull Request")).toBeTruthy();
    await act(async () => {});
    expect(options()).toEqual([]);
  });

  it("keeps the heading of an empty group without the empty text while other groups have entries", async () => {
    api.listPullRequests.mockResolvedValue([]);
    show();
    act(() => useNavigationStore.getState().setPaletteOpen(true));
    await waitFor(() => expect(options()).toHaveLength(4));
    expect(screen.getByText("Pull Request")).toBeTruthy();
    expect(screen.queryByText("No results found.")).toBeNull();
  });

  it("asks nothing before the workspace is ready", async () => {
    useWorkspaceStore.getState().reset();
    show();
    act(() => useNavigationStore.getState().setPaletteOpen(true));
    expect(await screen.findByText("No results found.")).toBeTruthy();
    expect(screen.getByText("Project")).toBeTruthy();
    expect(api.listOrganizations).not.toHaveBeenCalled();
    expect(api.listPullRequests).not.toHaveBeenCalled();
  });
});
