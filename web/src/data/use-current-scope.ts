import { useMemo } from "react";
import type { RepositoryScopeDto } from "../api/types";
import { useWorkspaceStore } from "../stores/workspace-store";

export function useCurrentRepositoryScope(): RepositoryScopeDto | null {
  const hydration = useWorkspaceStore((s) => s.hydration);
  const accountId = useWorkspaceStore((s) => s.accountId);
  const org = useWorkspaceStore((s) => s.org);
  const orgId = useWorkspaceStore((s) => s.orgId);
  const projectId = useWorkspaceStore((s) => s.projectId);
  return useMemo(
    () => (hydration === "ready" && accountId && org && orgId && projectId ? { accountId, orgId, orgName: org, projectId } : null),
    [hydration, accountId, org, orgId, projectId],
  );
}
