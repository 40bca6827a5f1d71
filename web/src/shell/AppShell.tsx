import { useQuery, useQueryClient } from "@tanstack/react-query";
import type { AccountDto } from "../api/types";
import { CommandPalette } from "../palette/CommandPalette";
import { SidebarLayout } from "../layout/SidebarLayout";
import { SignInScreen } from "../signin/SignInScreen";
import { Skeleton } from "../ui/skeleton";
import { Header } from "./Header";
import { MainArea } from "./MainArea";
import { OfflineBanner } from "./OfflineBanner";
import { accountQuery, badgeCountQuery } from "./shell-queries";
import { Sidebar } from "./Sidebar";
import { useBackendHandover } from "./use-handover";
import { useShellEvents } from "./use-shell-events";
import { useWorkspaceChangeReset } from "./use-workspace-change";
import { useShellWorkspace } from "./use-workspace";

function SignedInShell({ account }: { account: AccountDto }) {
  const workspace = useShellWorkspace(account);
  useWorkspaceChangeReset(workspace.key);
  const handedOver = useBackendHandover(workspace);
  useShellEvents(workspace);

  useQuery(badgeCountQuery(workspace, handedOver));

  return (
    <div className="flex h-dvh flex-col overflow-hidden">
      <OfflineBanner />
      <Header account={account} />
      <CommandPalette />
      <SidebarLayout sidebar={(collapsed) => <Sidebar collapsed={collapsed} workspace={workspace} handedOver={handedOver} />}>
        <MainArea workspace={workspace} />
      </SidebarLayout>
    </div>
  );
}

export function AppShell() {
  const client = useQueryClient();
  const account = useQuery(accountQuery);

  if (account.isPending) {
    return (
      <div className="flex h-dvh items-center justify-center">
        <Skeleton className="h-24 w-80" />
      </div>
    );
  }
  if (account.isError || !account.data) {
    return <SignInScreen onSuccess={() => void client.invalidateQueries({ queryKey: accountQuery.queryKey })} />;
  }
  return <SignedInShell account={account.data} />;
}
