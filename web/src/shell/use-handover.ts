import { useQueryClient } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { ApiClient } from "../api/client";
import { QueryKeys } from "../data/query-keys";
import type { ShellWorkspace } from "../data/shell-workspace";

// Tells the back end which workspace the tray, the taskbar badge and the build watcher follow.
// Hand-overs run one after another; a run overtaken by a newer workspace stops at its next step,
// so the back end always ends on the last workspace chosen.
export function useBackendHandover(workspace: ShellWorkspace): string | null {
  const client = useQueryClient();
  const chain = useRef<Promise<void>>(Promise.resolve());
  const [handedOver, setHandedOver] = useState<string | null>(null);
  const { ready, key, accountId, org, project } = workspace;

  useEffect(() => {
    if (!ready || key === null || accountId === null) return;
    let current = true;
    setHandedOver(null);
    chain.current = chain.current
      .then(async () => {
        if (!current) return;
        // The build watcher follows the workspace even when the tray cannot.
        const trayFollows = await ApiClient.setTrayWorkspace(org, project).then(
          () => true,
          () => false,
        );
        if (!current) return;
        await ApiClient.setWatchTargets(org, project);
        if (!current || !trayFollows) return;
        setHandedOver(key);
        if (org !== null && project !== null) {
          await client.invalidateQueries({ queryKey: QueryKeys.badgeCountFor(accountId, org, project), exact: true });
          await client.invalidateQueries({ queryKey: QueryKeys.prSidebarSummary(accountId, org, project), exact: true });
        }
      })
      .catch(() => {
        // Nothing is shown: the badge and activity queries stay off until a hand-over succeeds.
      });
    return () => {
      current = false;
    };
  }, [ready, key, accountId, org, project, client]);

  return handedOver;
}
