import { create } from "zustand";
import type { OrganizationDto, ProjectDto } from "../api/types";
import type { LazyText } from "../i18n/text";

export type Hydration = "idle" | "loading" | "ready";

interface WorkspaceFields {
  accountId: string | null;
  organization: OrganizationDto | null;
  selectedProject: ProjectDto | null;
  org: string | null;
  orgId: string | null;
  project: string | null;
  projectId: string | null;
  hydration: Hydration;
  warning: LazyText | null;
}

export interface WorkspaceState extends WorkspaceFields {
  beginHydration(accountId: string): void;
  finishHydration(organization: OrganizationDto | null, project: ProjectDto | null): void;
  selectOrganization(organization: OrganizationDto | null): void;
  selectProject(project: ProjectDto | null): void;
  setWarning(warning: LazyText | null): void;
  reset(): void;
}

const INITIAL: WorkspaceFields = {
  accountId: null,
  organization: null,
  selectedProject: null,
  org: null,
  orgId: null,
  project: null,
  projectId: null,
  hydration: "idle",
  warning: null,
};

const organizationFields = (organization: OrganizationDto | null) => ({
  organization,
  org: organization?.name ?? null,
  orgId: organization?.id ?? null,
});

const projectFields = (project: ProjectDto | null) => ({
  selectedProject: project,
  project: project?.name ?? null,
  projectId: project?.id ?? null,
});

export const useWorkspaceStore = create<WorkspaceState>()((set) => ({
  ...INITIAL,
  beginHydration: (accountId) => set({ ...INITIAL, accountId, hydration: "loading" }),
  finishHydration: (organization, project) =>
    set({ ...organizationFields(organization), ...projectFields(project), hydration: "ready" }),
  selectOrganization: (organization) => set({ ...organizationFields(organization), ...projectFields(null) }),
  selectProject: (project) => set(projectFields(project)),
  setWarning: (warning) => set({ warning }),
  reset: () => set({ ...INITIAL }),
}));
