import { beforeEach, describe, expect, it } from "vitest";
import { navigateTo } from "./navigate";
import { INITIAL_NAVIGATION, useNavigationStore, type ViewId } from "./navigation-store";
import { isPaletteShortcut } from "./palette-shortcut";
import { usePipelineFilterStore } from "./pipeline-filter-store";
import { readRepositorySidebarExpanded, REPOSITORY_SIDEBAR_KEY, useRepositorySidebarStore } from "./repository-sidebar-store";

const scope = { accountId: "a", orgId: "o", orgName: "contoso", projectId: "p" };
const nav = () => useNavigationStore.getState();

beforeEach(() => {
  useNavigationStore.setState(INITIAL_NAVIGATION);
  useRepositorySidebarStore.setState({ selectedRepoId: null, search: "", expanded: false });
});

function openFlow(from: ViewId, guard: { dirty: boolean; locked: boolean }) {
  useNavigationStore.setState({ view: from });
  nav().openPrCreation("project_list", scope);
  nav().setPrCreationGuard(guard.dirty, guard.locked);
}

describe("leaving pull request creation", () => {
  it.each([
    ["setView", (v: ViewId) => nav().setView(v)],
    ["navigateTo", (v: ViewId) => navigateTo(v)],
    ["requestClosePrCreation", (v: ViewId) => nav().requestClosePrCreation(v)],
  ])("a locked flow is not left by %s", (_name, leave) => {
    openFlow("pipeline", { dirty: true, locked: true });
    const before = nav();
    leave("settings");
    expect(nav()).toBe(before);
  });

  it.each([
    ["setView", (v: ViewId) => nav().setView(v)],
    ["navigateTo", (v: ViewId) => navigateTo(v)],
  ])("a dirty flow left by %s waits for confirmation", (_name, leave) => {
    openFlow("pr", { dirty: true, locked: false });
    const generation = nav().prGeneration;
    leave("settings");
    expect(nav()).toMatchObject({ view: "pr-create", prCreationExitTarget: "settings", prCreationOpen: true, prGeneration: generation });
    nav().confirmPrCreationExit();
    expect(nav()).toMatchObject({ view: "settings", prCreation: null, prCreationOpen: false, prCreationExitTarget: null, prGeneration: generation + 1 });
  });

  it("a declined exit keeps the flow", () => {
    openFlow("pr", { dirty: true, locked: false });
    nav().setView("settings");
    nav().cancelPrCreationExit();
    expect(nav()).toMatchObject({ view: "pr-create", prCreationExitTarget: null, prCreationOpen: true });
  });

  it("a clean flow is left at once, and setView to the PR view resets its scope", () => {
    openFlow("pipeline", { dirty: false, locked: false });
    useNavigationStore.setState({ prTab: "all_active", prRepository: { repoId: "r", name: "web" } });
    const generation = nav().prGeneration;
    nav().setView("pr");
    expect(nav()).toMatchObject({ view: "pr", prCreation: null, prTab: "assigned_to_me", prRepository: null, prGeneration: generation + 1 });
  });
});

describe("changing view", () => {
  it("setView to the PR view resets tab, filter and selection; navigateTo keeps the tab", () => {
    const busy = { view: "settings" as const, prTab: "created_by_me" as const, prRepository: { repoId: "r", name: "web" }, selectedPr: { prId: 1, repoId: "r", project: "p" } };
    useNavigationStore.setState(busy);
    nav().setView("pr");
    expect(nav()).toMatchObject({ view: "pr", prTab: "assigned_to_me", prRepository: null, selectedPr: null });
    useNavigationStore.setState(busy);
    navigateTo("pr");
    expect(nav()).toMatchObject({ view: "pr", prTab: "created_by_me", prRepository: null, selectedPr: null });
  });

  it("asking for the creation view by name opens nothing", () => {
    const before = nav();
    nav().setView("pr-create");
    navigateTo("pr-create");
    expect(nav()).toBe(before);
  });

  it("entering repositories clears the selection and expands the sidebar section", () => {
    useRepositorySidebarStore.setState({ selectedRepoId: "r1" });
    navigateTo("repositories");
    expect(useRepositorySidebarStore.getState()).toMatchObject({ selectedRepoId: null, expanded: true });
  });

  it("raises the navigation generation on scope and selection changes", () => {
    const generations = () => nav().prGeneration + nav().prSelectionGeneration;
    const start = generations();
    nav().setPrTab("all_active");
    nav().setSelectedPr({ prId: 1, repoId: "r", project: "p" });
    nav().openPr({ prId: 2, repoId: "r", project: "p" });
    expect(generations()).toBe(start + 3);
  });
});

describe("opening pull request creation", () => {
  it("needs a repository unless started from the project list", () => {
    nav().openPrCreation("repository_detail", scope, "   ");
    expect(nav().prCreation).toBeNull();
    nav().openPrCreation("project_list", scope);
    expect(nav().prCreation).toMatchObject({ initialRepoId: null, returnView: "pr" });
    nav().openPrCreation("repository_detail", scope, " r1 ");
    expect(nav().prCreation?.initialRepoId).toBe("r1");
  });

  it("keeps the first flow's return view and numbers every flow anew", () => {
    useNavigationStore.setState({ view: "repositories" });
    nav().openPrCreation("project_list", scope);
    const first = nav().prCreation!;
    nav().openPrCreation("repository_list", scope, "r2");
    expect(nav().prCreation).toMatchObject({ returnView: "repositories", origin: "repository_list" });
    expect(nav().prCreation!.serial).toBe(first.serial + 1);
  });

  it("opens a created PR filtered to its repository when started from one", () => {
    nav().openPrCreation("repository_detail", scope, "r1");
    nav().openCreatedPr({ prId: 9, repoId: "r1", repoName: "web", projectName: "Proj" }, "repository_detail", true);
    expect(nav()).toMatchObject({
      view: "pr",
      prTab: "created_by_me",
      prRepository: { repoId: "r1", name: "web" },
      selectedPr: { prId: 9, repoId: "r1", project: "Proj" },
      prCreation: null,
      prCreationRefreshWarning: true,
    });
  });
});

describe("pipeline pins per workspace", () => {
  it("carries early pins into the first workspace and keeps each workspace's own", () => {
    usePipelineFilterStore.setState({ workspaceKey: null, scopedPins: new Map(), pinned: [] });
    const pins = () => usePipelineFilterStore.getState().pinned;
    usePipelineFilterStore.getState().togglePin(1);
    usePipelineFilterStore.getState().setWorkspace("A");
    expect(pins()).toEqual([1]);
    usePipelineFilterStore.getState().togglePin(2);
    usePipelineFilterStore.getState().setWorkspace("B");
    expect(pins()).toEqual([]);
    usePipelineFilterStore.getState().setWorkspace("A");
    expect(pins()).toEqual([1, 2]);
  });
});

describe("stored repository section", () => {
  it.each([
    [JSON.stringify({ version: 1, expanded: true }), true],
    [JSON.stringify({ version: 2, expanded: true }), false],
    [JSON.stringify({ version: 1, expanded: "yes" }), false],
    ["{not json", false],
    [null, false],
  ])("%s reads as %s", (raw, expanded) => {
    const storage = { getItem: (key: string) => (key === REPOSITORY_SIDEBAR_KEY ? raw : null) } as Storage;
    expect(readRepositorySidebarExpanded(storage)).toBe(expanded);
  });

  it("reads a throwing storage as collapsed", () => {
    const storage = { getItem: () => { throw new Error("denied"); } } as unknown as Storage;
    expect(readRepositorySidebarExpanded(storage)).toBe(false);
  });
});

describe("palette shortcut", () => {
  it.each([
    [{ key: "k", ctrlKey: true, metaKey: false, altKey: false }, true],
    [{ key: "K", ctrlKey: false, metaKey: true, altKey: false }, true],
    [{ key: "k", ctrlKey: true, metaKey: false, altKey: true }, false],
    [{ key: "k", ctrlKey: false, metaKey: false, altKey: false }, false],
  ])("%j gives %s", (event, expected) => {
    expect(isPaletteShortcut(event)).toBe(expected);
  });
});
