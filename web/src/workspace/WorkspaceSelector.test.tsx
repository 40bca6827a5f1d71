// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { catalogs } from "../i18n/catalogs";
import { setLocale } from "../i18n/locale-store";
import { INITIAL_NAVIGATION, useNavigationStore } from "../stores/navigation-store";
import { useWorkspaceStore } from "../stores/workspace-store";

const api = {
  getWorkspaceSelection: vi.fn(),
  listOrganizations: vi.fn(),
  listProjects: vi.fn(),
  setWorkspaceSelection: vi.fn(),
};
vi.mock("../api/client", () => ({ ApiClient: api }));

const { WorkspaceSelector } = await import("./WorkspaceSelector");
const { createQueryClient } = await import("../data/query-client");

const en = (key: string) => catalogs.en[`common.message.${key}`];
const orgs = [
  { name: "contoso", id: "o1" },
  { name: "fabrikam", id: "o2" },
];
const projectsOf: Record<string, { id: string; name: string; orgName: string }[]> = {
  contoso: [
    { id: "p1", name: "Web", orgName: "contoso" },
    { id: "p2", name: "Api", orgName: "contoso" },
  ],
  fabrikam: [{ id: "p9", name: "Mobile", orgName: "fabrikam" }],
  empty: [],
};
const denied = { code: "ADO_FORBIDDEN", message: "no", retryable: false, hint: null };

function show() {
  render(
    <QueryClientProvider client={createQueryClient()}>
      <WorkspaceSelector accountId="a1" />
    </QueryClientProvider>,
  );
}

const store = () => useWorkspaceStore.getState();
const ready = () => waitFor(() => expect(store().hydration).toBe("ready"));

beforeEach(() => {
  setLocale("en");
  useWorkspaceStore.getState().reset();
  useNavigationStore.setState(INITIAL_NAVIGATION);
  Object.values(api).forEach((fn) => fn.mockReset());
  api.listOrganizations.mockResolvedValue(orgs);
  api.listProjects.mockImplementation(async (org: string) => projectsOf[org]);
  api.setWorkspaceSelection.mockResolvedValue(null);
});
afterEach(() => {
  cleanup();
  setLocale("ko");
});

describe("restoring the workspace", () => {
  it.each([
    ["nothing saved: the first pair", null, { orgId: "o1", projectId: "p1" }, ["o1", "p1"]],
    ["the saved pair", { organizationId: "o1", projectId: "p2" }, { orgId: "o1", projectId: "p2" }, null],
    ["a saved project that is gone: its organisation's first", { organizationId: "o2", projectId: "gone" }, { orgId: "o2", projectId: "p9" }, ["o2", "p9"]],
    ["a saved organisation that is gone: the first pair", { organizationId: "gone", projectId: "p2" }, { orgId: "o1", projectId: "p1" }, ["o1", "p1"]],
  ])("restores %s", async (_name, saved, expected, stored) => {
    api.getWorkspaceSelection.mockResolvedValue(saved);
    show();
    await ready();
    expect(store()).toMatchObject(expected);
    if (stored) await waitFor(() => expect(api.setWorkspaceSelection).toHaveBeenCalledWith(...stored));
    else expect(api.setWorkspaceSelection).not.toHaveBeenCalled();
  });

  it("uses the first pair and says so when the saved selection cannot be read", async () => {
    api.getWorkspaceSelection.mockRejectedValue(denied);
    show();
    await ready();
    expect(store()).toMatchObject({ orgId: "o1", projectId: "p1" });
    expect((await screen.findByRole("status")).textContent).toBe(en("couldNotReadTheSavedWorkspaceUsingTheFirstAvailableItem"));
    await waitFor(() => expect(api.setWorkspaceSelection).toHaveBeenCalledWith("o1", "p1"));
  });

  it("disables the project choice of an organisation without projects and stores nothing", async () => {
    api.listOrganizations.mockResolvedValue([{ name: "empty", id: "o3" }]);
    api.getWorkspaceSelection.mockResolvedValue(null);
    show();
    await ready();
    const select = await screen.findByRole("combobox", { name: en("chooseProject") });
    expect(select).toHaveProperty("disabled", true);
    expect(select.textContent).toBe(en("noProjects"));
    expect(screen.getByRole("status").textContent).toBe(en("noAccessibleProjects"));
    expect(api.setWorkspaceSelection).not.toHaveBeenCalled();
  });

  it("warns while a selection that could not be stored is in use", async () => {
    api.getWorkspaceSelection.mockResolvedValue({ organizationId: "o1", projectId: "p1" });
    show();
    await ready();
    api.setWorkspaceSelection.mockRejectedValue(denied);
    fireEvent.change(await screen.findByRole("combobox", { name: en("chooseProject") }), { target: { value: "p2" } });
    expect((await screen.findByRole("status")).textContent).toBe(en("yourSelectionIsAvailableNowButMayNotBeRestoredNextTime"));
  });
});

describe("switching during pull request creation", () => {
  const scope = { accountId: "a1", orgId: "o1", orgName: "contoso", projectId: "p1" };

  async function inCreation(dirty: boolean, locked: boolean) {
    api.getWorkspaceSelection.mockResolvedValue({ organizationId: "o1", projectId: "p1" });
    show();
    await ready();
    act(() => {
      useNavigationStore.getState().openPrCreation("project_list", scope);
      useNavigationStore.getState().setPrCreationGuard(dirty, locked);
    });
    return screen.findByRole("combobox", { name: en("chooseOrganization") });
  }

  it("asks before leaving a dirty flow, then switches and picks the first project", async () => {
    const select = await inCreation(true, false);
    fireEvent.change(select, { target: { value: "o2" } });
    expect(useNavigationStore.getState().prCreationExitTarget).toBe("pr");
    expect(store().orgId).toBe("o1");
    act(() => useNavigationStore.getState().confirmPrCreationExit());
    await waitFor(() => expect(store()).toMatchObject({ orgId: "o2", projectId: "p9" }));
    await waitFor(() => expect(api.setWorkspaceSelection).toHaveBeenCalledWith("o2", "p9"));
  });

  it("keeps the old organisation when leaving is declined", async () => {
    const select = await inCreation(true, false);
    fireEvent.change(select, { target: { value: "o2" } });
    act(() => useNavigationStore.getState().cancelPrCreationExit());
    act(() => useNavigationStore.getState().closePrCreation());
    await act(async () => {});
    expect(store().orgId).toBe("o1");
  });

  it("ignores the choice while the flow is locked", async () => {
    const select = await inCreation(false, true);
    fireEvent.change(select, { target: { value: "o2" } });
    await act(async () => {});
    expect(store().orgId).toBe("o1");
    expect(useNavigationStore.getState()).toMatchObject({ view: "pr-create", prCreationExitTarget: null });
  });
});
