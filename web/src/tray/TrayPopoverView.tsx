import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { ExternalLink, LogOut, RotateCw } from "lucide-react";
import { useEffect } from "react";
import { ApiClient } from "../api/client";
import { type CommandError, errorText, localizeCommandError } from "../api/command-error";
import type { PrListItemDto, TrayBuildDto } from "../api/types";
import { onPrCountChanged, subscribeWhileMounted } from "../data/events";
import { QueryKeys } from "../data/query-keys";
import { useLocale } from "../i18n/locale-store";
import { translate } from "../i18n/text";
import { formatRelativeAge } from "../i18n/relative-time";
import { Badge } from "../ui/badge";
import { Button } from "../ui/button";
import { Skeleton } from "../ui/skeleton";
import { traySnapshotQuery } from "../data/tray-queries";

function noWorkspaceError(): CommandError {
  return localizeCommandError({
    code: "UNKNOWN",
    message: translate("common.message.noWorkspaceSelected"),
    retryable: true,
    hint: null,
    messageKey: "common.message.noWorkspaceSelected",
  });
}

// Neither answer is awaited: the back end hides the popover on its own.
function openMainWindow(target: PrListItemDto | null) {
  void ApiClient.openMainWindow(target ? { prId: target.id, repoId: target.repoId, project: target.project } : null).catch(
    () => {},
  );
}

export function TrayPopoverView() {
  useLocale();
  const client = useQueryClient();
  const snapshot = useQuery(traySnapshotQuery);
  const data = snapshot.data;
  const org = data?.org ?? null;
  const project = data?.project ?? null;
  const badgeCount = data?.badgeCount ?? 0;
  const pullRequests = data?.pullRequests ?? [];
  const failedBuilds = data?.failedBuilds ?? [];

  useEffect(
    () => subscribeWhileMounted(() => onPrCountChanged(() => void client.invalidateQueries({ queryKey: QueryKeys.traySnapshot }))),
    [client],
  );

  const rerun = useMutation({
    mutationFn: async (build: TrayBuildDto) => {
      if (org === null || project === null) throw noWorkspaceError();
      return ApiClient.requeueBuild(org, project, build.id);
    },
    onSuccess: () => client.invalidateQueries({ queryKey: QueryKeys.traySnapshot }),
  });

  return (
    <main className="flex h-full flex-col bg-popover text-xs text-popover-foreground">
      <header className="flex items-center justify-between gap-2 border-b border-border px-3 py-2">
        <div className="flex items-center gap-2">
          <h1 className="font-semibold">{translate("common.message.pendingReviews")}</h1>
          {badgeCount > 0 && (
            <Badge variant="failure" role="img" aria-label={translate("common.message.valuePendingReviews", { p0: badgeCount })}>
              {badgeCount}
            </Badge>
          )}
        </div>
        <span className="truncate text-tray-muted-foreground">
          {org !== null && project !== null ? `${org} / ${project}` : translate("common.message.noWorkspace")}
        </span>
      </header>

      <div className="min-h-0 flex-1 overflow-y-auto">
        <section aria-labelledby="tray-pr-heading" className="px-3 py-2">
          <h2 id="tray-pr-heading" className="mb-1 text-xs font-medium text-tray-muted-foreground">
            {translate("common.message.recentPrs")}
          </h2>
          {snapshot.isError ? (
            <p role="alert" className="text-destructive-text">
              {errorText(snapshot.error)}
            </p>
          ) : snapshot.isPending ? (
            <Skeleton className="h-16 w-full" />
          ) : pullRequests.length === 0 ? (
            <p className="text-tray-muted-foreground">{translate("common.message.noReviewsRequested")}</p>
          ) : (
            <ul className="flex flex-col gap-1">
              {pullRequests.map((item) => (
                <li key={`${item.repoId}:${item.id}`}>
                  <button
                    type="button"
                    className="w-full rounded-md px-2 py-1 text-left hover:bg-muted"
                    onClick={() => openMainWindow(item)}
                  >
                    <span className="block truncate">
                      <span className="text-tray-muted-foreground">#{item.id}</span> {item.title}
                    </span>
                    <span className="block truncate text-[11px] text-tray-muted-foreground">
                      {item.author} · {formatRelativeAge(item.createdAt)}
                    </span>
                  </button>
                </li>
              ))}
            </ul>
          )}
        </section>

        <section aria-labelledby="tray-build-heading" className="border-t border-border px-3 py-2">
          <h2 id="tray-build-heading" className="mb-1 text-xs font-medium text-tray-muted-foreground">
            {translate("common.message.failedBuilds")}
          </h2>
          {failedBuilds.length === 0 ? (
            <p className="text-tray-muted-foreground">{translate("common.message.noFailedBuilds")}</p>
          ) : (
            <ul className="flex flex-col gap-1">
              {failedBuilds.map((build) => (
                <li key={build.id} className="flex items-center justify-between gap-2">
                  <div className="min-w-0">
                    <span className="block truncate">{build.pipelineName}</span>
                    <span className="block truncate text-[11px] text-tray-muted-foreground">
                      #{build.buildNumber} · {build.branch}
                    </span>
                  </div>
                  <Button
                    variant="outline"
                    size="sm"
                    aria-label={translate("common.message.rerunValue", { p0: build.pipelineName })}
                    disabled={!build.canRequeue || rerun.isPending}
                    onClick={() => rerun.mutate(build)}
                  >
                    <RotateCw aria-hidden className="size-3.5" />
                    {translate("common.message.rerun")}
                  </Button>
                </li>
              ))}
            </ul>
          )}
          {rerun.isError && (
            <p role="alert" className="mt-1 text-destructive-text">
              {errorText(rerun.error)}
            </p>
          )}
        </section>
      </div>

      <footer className="flex items-center justify-between border-t border-border px-3 py-2">
        <Button variant="outline" size="sm" onClick={() => openMainWindow(null)}>
          <ExternalLink aria-hidden className="size-3.5" />
          {translate("common.message.openMainWindow")}
        </Button>
        <Button variant="ghost" size="sm" onClick={() => void ApiClient.quitApp().catch(() => {})}>
          <LogOut aria-hidden className="size-3.5" />
          {translate("common.message.quit")}
        </Button>
      </footer>
    </main>
  );
}
