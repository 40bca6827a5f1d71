import { queryOptions, useQuery } from "@tanstack/react-query";
import { ApiClient } from "../api/client";
import type { OrganizationDto } from "../api/types";
import { QueryKeys } from "./query-keys";
import { useWorkspaceStore } from "../stores/workspace-store";

// The account's saved organisation and project.
export function workspaceSelectionQuery(accountId: string) {
  return queryOptions({ queryKey: QueryKeys.workspacePreference(accountId), queryFn: () => ApiClient.getWorkspaceSelection() });
}

export function organizationsQuery(accountId: string) {
  return queryOptions({ queryKey: QueryKeys.organizations(accountId), queryFn: () => ApiClient.listOrganizations() });
}

// Asked by the organisation's name, kept by its id; nothing is asked before one is chosen.
export function projectsQuery(accountId: string, organization: OrganizationDto | undefined) {
  return queryOptions({
    queryKey: QueryKeys.projects(accountId, organization?.id ?? "none"),
    queryFn: () => ApiClient.listProjects(organization!.name),
    enabled: organization !== undefined,
  });
}

export function useWorkspaceQueries(accountId: string) {
  const hydration = useWorkspaceStore((s) => s.hydration);
  const storeAccount = useWorkspaceStore((s) => s.accountId);
  const storeOrgId = useWorkspaceStore((s) => s.orgId);

  const saved = useQuery(workspaceSelectionQuery(accountId));
  const organizations = useQuery(organizationsQuery(accountId));

  const orgs = organizations.data ?? [];
  const savedOrganization = saved.data ? orgs.find((o) => o.id === saved.data!.organizationId) : undefined;
  const candidate: OrganizationDto | undefined = savedOrganization ?? orgs[0];
  const active: OrganizationDto | undefined =
    hydration === "ready" && storeAccount === accountId ? orgs.find((o) => o.id === storeOrgId) : candidate;

  const projects = useQuery(projectsQuery(accountId, active));

  return { saved, organizations, projects, savedOrganization, active };
}

// Answered or failed: a query whose retries are still running has not settled.
export function settled(query: { isSuccess: boolean; isError: boolean }): boolean {
  return query.isSuccess || query.isError;
}
