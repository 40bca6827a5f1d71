import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useRef, useState } from "react";
import { toCommandError, type CommandError } from "../api/command-error";
import { isDeniedError } from "../data/repository-scope";
import { lazyText, type LazyText } from "../i18n/text";
import { useNavigationStore } from "../stores/navigation-store";
import { useWorkspaceStore } from "../stores/workspace-store";
import { PR_FILTER_TABS } from "../ui/pr-format";
import { markKey, usePrListMarks } from "../stores/pr-list-marks";
import { isScopeChanged, prListKey, refreshPrList, type PrListSource } from "../data/pr-list-reads";
import { prSidebarSummaryQuery } from "../data/pr-list-queries";

export type RefreshReason = "manual" | "sidebar" | "back" | "transition";

export const MANUAL_REFRESH_GAP_MS = 1_000;

export type RefreshBanner = { kind: "failure"; error: CommandError } | { kind: "text"; key: string } | null;

// What the view shows at its last render.
export interface RenderedLists {
  accountId: string | null;
  org: string;
  project: string;
  generation: number;
  source: PrListSource;
  repository: { repoId: string; name: string } | null;
}

interface OwnSummary {
  asked: number;
  answered: number | null;
  superseded: boolean;
}

interface Options {
  rendered: RenderedLists;
  announce: (text: LazyText | null) => void;
  setBanner: (banner: RefreshBanner) => void;
  visible: boolean;
  // A pull request is open: the summary refetches do not refresh the hidden lists.
  open: boolean;
}

export function useRefreshAllLists({ rendered, announce, setBanner, visible, open }: Options) {
  const client = useQueryClient();
  const renderedRef = useRef(rendered);
  renderedRef.current = rendered;
  const [spinning, setSpinning] = useState(false);
  const inFlight = useRef(false);
  // A press of Refresh while another refresh runs: it runs once that one is done, never lost.
  const manualWaiting = useRef(false);
  const lastManual = useRef<number | null>(null);
  // The summary update that our own invalidation brings must not start another refresh: the
  // update time it was asked at, and the one it answered with once known. A later summary that
  // reaches the view in the same render as ours still refreshes, and so does one asked for
  // elsewhere that cancelled ours in flight: the answer that lands is then the other one's.
  const ownSummaryRefetch = useRef<OwnSummary | null>(null);

  const refreshAllLists = useCallback(
    async (reason: RefreshReason) => {
      if (inFlight.current) {
        if (reason === "manual") manualWaiting.current = true;
        return;
      }
      const now = Date.now();
      if (reason === "manual" && lastManual.current !== null && now - lastManual.current < MANUAL_REFRESH_GAP_MS) return;
      inFlight.current = true;
      if (reason === "manual") {
        lastManual.current = now;
        setSpinning(true);
      }
      const at = renderedRef.current;
      const isStillCurrent = () => {
        const workspace = useWorkspaceStore.getState();
        return (
          workspace.accountId === at.accountId &&
          workspace.org === at.org &&
          workspace.project === at.project &&
          useNavigationStore.getState().prGeneration === at.generation
        );
      };
      try {
        const results = await Promise.allSettled(PR_FILTER_TABS.map(({ filter }) => refreshPrList(client, at.source, filter, isStillCurrent)));
        const failed = results.find((result): result is PromiseRejectedResult => result.status === "rejected");
        if (failed) {
          if (useNavigationStore.getState().prGeneration !== at.generation || isScopeChanged(failed.reason)) return;
          const error = toCommandError(failed.reason);
          setBanner({ kind: "failure", error });
          if (!(at.repository !== null && isDeniedError(error))) {
            announce(lazyText("common.message.couldNotRefreshPrsKeepingThePreviousList"));
          }
        } else if (reason === "manual") {
          // Answered from the stored copy: the network is gone, and nothing was refreshed.
          const { marks } = usePrListMarks.getState();
          const outdated = PR_FILTER_TABS.some(({ filter }) => marks[markKey(prListKey(at.source, filter))]?.outdated);
          announce(lazyText(outdated ? "common.message.couldNotRefreshPrsKeepingThePreviousList" : "common.message.prListRefreshed"));
        }
      } finally {
        if (reason !== "sidebar") {
          const key = prSidebarSummaryQuery(at, false).queryKey;
          const own: OwnSummary = { asked: client.getQueryState(key)?.dataUpdatedAt ?? 0, answered: null, superseded: false };
          ownSummaryRefetch.current = own;
          const settled = client.invalidateQueries({ queryKey: key, exact: true });
          // The fetch the invalidation started: a later ask that cancels it rejects it, while the
          // invalidation itself goes on to settle with the later answer.
          client
            .getQueryCache()
            .find({ queryKey: key, exact: true })
            ?.promise?.catch(() => {
              own.superseded = true;
            });
          void settled.then(() => {
            own.answered = client.getQueryState(key)?.dataUpdatedAt ?? 0;
          });
        }
        inFlight.current = false;
        setSpinning(false);
        if (manualWaiting.current) {
          manualWaiting.current = false;
          void refreshRef.current("manual");
        }
      }
    },
    [client, renderedRef, announce, setBanner],
  );
  const refreshRef = useRef(refreshAllLists);
  refreshRef.current = refreshAllLists;

  // Observed only: the shell polls the summary, and each new summary refreshes the lists too.
  const { accountId, org, project, repository, generation } = rendered;
  const summary = useQuery(prSidebarSummaryQuery({ accountId, org, project }, false));
  const summaryAt = summary.dataUpdatedAt;
  const hasSummary = summary.data !== undefined;
  const filtered = repository !== null;
  useEffect(() => {
    if (!hasSummary || !visible || filtered || open) return;
    const own = ownSummaryRefetch.current;
    if (own !== null && summaryAt !== own.asked) {
      ownSummaryRefetch.current = null;
      if (!own.superseded && (own.answered === null || own.answered === summaryAt)) return;
    }
    void refreshRef.current("sidebar");
  }, [summaryAt, hasSummary, visible, filtered, generation, open]);

  return { refreshAllLists, spinning };
}
