import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useRef } from "react";
import type { AccountDto } from "../api/types";
import { LazyCommandPalette } from "../palette/LazyCommandPalette";
import { SidebarLayout } from "../layout/SidebarLayout";
import { SignInScreen } from "../signin/SignInScreen";
import { Skeleton } from "../ui/skeleton";
import { Header } from "./Header";
import { PrCreationRefreshNotice } from "../ui/create-pr-button";
import { MainArea } from "./MainArea";
import { OfflineBanner } from "./OfflineBanner";
import { SessionOnlyNotice } from "./SessionOnlyNotice";
import { accountQuery, badgeCountQuery } from "../data/account-queries";
import { Sidebar } from "./Sidebar";
import { useBackendHandover } from "./use-handover";
import { useShellEvents } from "./use-shell-events";
import { useWorkspaceChangeReset } from "./use-workspace-change";
import { useShellWorkspace } from "../data/shell-workspace";
import { useFirstListReadsOut } from "../data/pr-list-queries";

function SignedInShell({ account }: { account: AccountDto }) {
  const workspace = useShellWorkspace(account);
  useWorkspaceChangeReset(workspace.key);
  const handedOver = useBackendHandover(workspace);
  useShellEvents(workspace);

  const listsOut = useFirstListReadsOut(workspace);
  useQuery(badgeCountQuery(workspace, handedOver, !listsOut));

  return (
    <div className="flex h-full flex-col overflow-hidden">
      <OfflineBanner />
      <SessionOnlyNotice sessionOnly={account.sessionOnly} />
      <Header account={account} />
      <LazyCommandPalette />
      <SidebarLayout sidebar={(collapsed) => <Sidebar collapsed={collapsed} workspace={workspace} handedOver={handedOver} />}>
        <MainArea workspace={workspace} />
      </SidebarLayout>
      <PrCreationRefreshNotice />
    </div>
  );
}

// The account answered while offline turned into a fresh one: everything shown came from the
// stored copies or failed, so all of it is asked again.
function useRecoveryWhenOnline(offline: boolean | undefined) {
  const client = useQueryClient();
  const wasOffline = useRef(false);
  useEffect(() => {
    if (offline === undefined) return;
    if (wasOffline.current && !offline) void client.invalidateQueries();
    wasOffline.current = offline;
  }, [client, offline]);
}

export function AppShell() {
  const client = useQueryClient();
  const account = useQuery(accountQuery);
  useRecoveryWhenOnline(account.data ? account.data.offline : undefined);

  if (account.isPending) {
    return (
      <div className="flex h-full items-center justify-center">
        <Skeleton className="h-24 w-80" />
      </div>
    );
  }
  if (account.isError || !account.data) {
    return <SignInScreen onSuccess={() => void client.invalidateQueries({ queryKey: accountQuery.queryKey })} />;
  }
  return <SignedInShell account={account.data} />;
}
