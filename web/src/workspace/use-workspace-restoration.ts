import { useEffect } from "react";
import { lazyText } from "../i18n/text";
import { useWorkspaceStore } from "../stores/workspace-store";
import { saveWorkspaceSelection } from "../data/save-workspace-selection";
import { settled, useWorkspaceQueries } from "../data/workspace-selection-queries";

// Restores the saved workspace once every input has answered, so that a slow saved selection
// is never overtaken by the first organisation.
export function useWorkspaceRestoration(accountId: string) {
  const queries = useWorkspaceQueries(accountId);
  const { saved, organizations, projects, savedOrganization, active } = queries;
  const hydration = useWorkspaceStore((s) => s.hydration);
  const storeAccount = useWorkspaceStore((s) => s.accountId);
  const selectedProject = useWorkspaceStore((s) => s.selectedProject);

  useEffect(() => {
    if (hydration === "idle" || storeAccount !== accountId) useWorkspaceStore.getState().beginHydration(accountId);
  }, [hydration, storeAccount, accountId]);

  const inputsSettled = settled(saved) && settled(organizations) && (active === undefined || settled(projects));

  useEffect(() => {
    if (hydration !== "loading" || storeAccount !== accountId || !inputsSettled) return;
    const list = projects.data ?? [];
    const project = (savedOrganization ? list.find((p) => p.id === saved.data?.projectId) : undefined) ?? list[0] ?? null;
    const store = useWorkspaceStore.getState();
    store.finishHydration(active ?? null, project);
    if (saved.isError) store.setWarning(lazyText("common.message.couldNotReadTheSavedWorkspaceUsingTheFirstAvailableItem"));
    if (active && project && (saved.data?.organizationId !== active.id || saved.data?.projectId !== project.id)) {
      void saveWorkspaceSelection(accountId, active.id, project.id);
    }
  }, [hydration, storeAccount, accountId, inputsSettled, projects.data, savedOrganization, saved.data, saved.isError, active]);

  // After a change of organisation: its first project, stored.
  useEffect(() => {
    if (hydration !== "ready" || !active || selectedProject !== null || !settled(projects)) return;
    const first = projects.data?.[0] ?? null;
    useWorkspaceStore.getState().selectProject(first);
    if (first) void saveWorkspaceSelection(accountId, active.id, first.id);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- settled() reads only the two flags listed; the query's result is a new object on every render
  }, [hydration, active, selectedProject, projects.isSuccess, projects.isError, projects.data, accountId]);

  return queries;
}
