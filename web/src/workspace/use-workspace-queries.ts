import { useQuery } from "@tanstack/react-query";
import { ApiClient } from "../api/client";
import type { OrganizationDto } from "../api/types";
import { QueryKeys } from "../data/query-keys";
import { useWorkspaceStore } from "../stores/workspace-store";

export function useWorkspaceQueries(accountId: string) {
  const hydration = useWorkspaceStore((s) => s.hydration);
  const storeAccount = useWorkspaceStore((s) => s.accountId);
  const storeOrgId = useWorkspaceStore((s) => s.orgId);

  const saved = useQuery({ queryKey: QueryKeys.workspacePreference(accountId), queryFn: ApiClient.getWorkspaceSelection });
  const organizations = useQuery({ queryKey: QueryKeys.organizations(accountId), queryFn: ApiClient.listOrganizations });

  const orgs = organizations.data ?? [];
  const savedOrganization = saved.data ? orgs.find((o) => o.id === saved.data!.organizationId) : undefined;
  const candidate: OrganizationDto | undefined = savedOrganization ?? orgs[0];
  const active: OrganizationDto | undefined =
    hydration === "ready" && storeAccount === accountId ? orgs.find((o) => o.id === storeOrgId) : candidate;

  const projects = useQuery({
    queryKey: QueryKeys.projects(accountId, active?.id ?? "none"),
    queryFn: () => ApiClient.listProjects(active!.name),
    enabled: active !== undefined,
  });

  return { saved, organizations, projects, savedOrganization, active };
}

// Answered or failed: a query whose retries are still running has not settled.
export function settled(query: { isSuccess: boolean; isError: boolean }): boolean {
  return query.isSuccess || query.isError;
}
