import type { AccountDto } from "../api/types";
import { useWorkspaceStore } from "../stores/workspace-store";

export interface ShellWorkspace {
  ready: boolean;
  key: string | null;
  accountId: string | null;
  org: string | null;
  project: string | null;
}

export function useShellWorkspace(account: AccountDto | null | undefined): ShellWorkspace {
  const hydration = useWorkspaceStore((s) => s.hydration);
  const storeAccount = useWorkspaceStore((s) => s.accountId);
  const org = useWorkspaceStore((s) => s.org);
  const project = useWorkspaceStore((s) => s.project);
  const ready = !!account && hydration === "ready" && storeAccount === account.id;
  return {
    ready,
    key: ready ? [account!.id, org ?? "none", project ?? "none"].join(":") : null,
    accountId: account?.id ?? null,
    org,
    project,
  };
}
