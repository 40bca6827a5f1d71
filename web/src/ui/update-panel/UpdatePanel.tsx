import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { ArrowRight, Download, Loader2, Sparkles } from "lucide-react";
import { useCallback, useEffect, useState, useSyncExternalStore } from "react";
import { ApiClient } from "../../api/client";
import { toCommandError } from "../../api/command-error";
import type { UpdateInfoDto, UpdateProgressDto } from "../../api/types";
import { onUpdateProgress, subscribeWhileMounted } from "../../data/events";
import { QueryKeys } from "../../data/query-keys";
import { updateStatusQuery } from "../../data/update-queries";
import { useLocale } from "../../i18n/locale-store";
import { translate } from "../../i18n/text";
import { appInfoQuery } from "../../data/app-info";
import { useNavigationStore } from "../../stores/navigation-store";
import { Button } from "../button";
import { UpdateConfirmDialog } from "./UpdateConfirmDialog";
import { UpdateProgressNotice } from "./UpdateProgressNotice";

// Checks and installs share one key, so an operation started in either panel disables both.
export const UPDATE_OPERATION = ["update-operation"] as const;
const SELF_CHECK_DELAY_MS = 5_000;

// Counted over the whole page from the mutation cache itself, so that the panel that did not
// start the operation learns of it too.
function useUpdateOperationRunning(): boolean {
  const client = useQueryClient();
  const cache = client.getMutationCache();
  const subscribe = useCallback((onChange: () => void) => cache.subscribe(onChange), [cache]);
  return useSyncExternalStore(subscribe, () => client.isMutating({ mutationKey: UPDATE_OPERATION }) > 0);
}

function useUpdateFlow(startup: boolean) {
  const client = useQueryClient();
  const [candidate, setCandidate] = useState<UpdateInfoDto | null>(null);
  const [progress, setProgress] = useState<UpdateProgressDto | null>(null);
  const [dismissed, setDismissed] = useState(false);
  const appInfo = useQuery(appInfoQuery);
  // Written only by the check below; never fetched by itself.
  const status = useQuery(updateStatusQuery);
  const install = useMutation({
    mutationKey: UPDATE_OPERATION,
    mutationFn: (updateId: string) => ApiClient.installUpdate(updateId),
    onMutate: () => setProgress(null),
  });
  const check = useMutation({
    mutationKey: UPDATE_OPERATION,
    mutationFn: () => ApiClient.checkForUpdates(),
    onMutate: () => {
      // Reset, not removed: the other panel keeps observing the same entry.
      void client.resetQueries({ queryKey: QueryKeys.updateStatus, exact: true });
      install.reset();
      setProgress(null);
    },
    onSuccess: (answer) => {
      client.setQueryData(QueryKeys.updateStatus, answer);
      setDismissed(false);
    },
  });
  const busy = useUpdateOperationRunning();

  useEffect(() => subscribeWhileMounted(() => onUpdateProgress(setProgress)), []);

  const channel = appInfo.data?.channel;
  const runCheck = check.mutate;
  useEffect(() => {
    if (!startup || channel !== "development") return;
    const timer = setTimeout(() => runCheck(), SELF_CHECK_DELAY_MS);
    return () => clearTimeout(timer);
  }, [startup, channel, runCheck]);

  const info = check.isPending || check.isError ? undefined : status.data;
  const shownProgress = progress !== null && info !== undefined && progress.updateId === info.updateId ? progress : null;
  const failure = check.error ?? install.error;
  const error = failure ? toCommandError(failure) : null;
  return {
    appInfo: appInfo.data,
    candidate,
    setCandidate,
    dismissed,
    setDismissed,
    check,
    install: (updateId: string) => install.mutate(updateId),
    busy,
    info,
    shownProgress,
    error,
  };
}

type UpdateFlow = ReturnType<typeof useUpdateFlow>;

function ErrorLine({ flow }: { flow: UpdateFlow }) {
  if (!flow.error) return null;
  return (
    <div role="alert" className="text-sm text-destructive-text">
      [{flow.error.code}] {flow.error.message}
    </div>
  );
}

function ConfirmDialog({ flow }: { flow: UpdateFlow }) {
  return (
    <UpdateConfirmDialog
      candidate={flow.candidate}
      currentVersion={flow.appInfo?.version}
      busy={flow.busy}
      onCancel={() => flow.setCandidate(null)}
      onInstall={(updateId) => {
        flow.install(updateId);
        flow.setCandidate(null);
      }}
    />
  );
}

function StartupNotice({ flow }: { flow: UpdateFlow }) {
  const view = useNavigationStore((s) => s.view);
  const available = flow.info?.available === true;
  if (view === "settings" || flow.dismissed || (!available && !flow.error)) return <ConfirmDialog flow={flow} />;
  return (
    <>
      <aside
        aria-label={translate("common.message.newUpdateNotification")}
        data-startup-notice
        className="flex shrink-0 flex-wrap items-center gap-x-4 gap-y-1 border-b border-border bg-popover px-4 py-2 text-popover-foreground"
      >
        <div className="flex items-center gap-2">
          <Sparkles aria-hidden="true" className="size-4 text-primary-text" />
          <p className="text-sm font-semibold">{translate("common.message.aNewUpdateIsReady")}</p>
        </div>
        {available && (
          <p className="flex items-center gap-2 text-sm">
            <span>{flow.info?.currentVersion}</span>
            <ArrowRight aria-hidden="true" className="size-4" />
            <strong>{flow.info?.latestVersion}</strong>
          </p>
        )}
        <ErrorLine flow={flow} />
        {flow.shownProgress && <UpdateProgressNotice progress={flow.shownProgress} />}
        <div className="ml-auto flex justify-end gap-2">
          <Button variant="ghost" size="sm" disabled={flow.busy} onClick={() => flow.setDismissed(true)}>
            {translate("common.message.later")}
          </Button>
          {flow.error ? (
            <Button size="sm" disabled={flow.busy} onClick={() => flow.check.mutate()}>
              {translate("common.message.checkAgain")}
            </Button>
          ) : (
            available &&
            flow.info?.updateId && (
              <Button size="sm" disabled={flow.busy} onClick={() => flow.setCandidate(flow.info ?? null)}>
                {translate("common.message.viewUpdate")}
              </Button>
            )
          )}
        </div>
      </aside>
      <ConfirmDialog flow={flow} />
    </>
  );
}

function statusLine(flow: UpdateFlow): string {
  if (flow.check.isPending) return translate("common.message.checkingForANewVersion");
  if (flow.check.isError) return translate("common.message.couldNotCheckForUpdatesPleaseRetry");
  if (flow.info?.available) return translate("common.message.versionValueIsAvailableReviewTheChangesAndInstallTheUpdate", { p0: flow.info.latestVersion ?? "" });
  if (flow.info) return translate("common.message.youReUpToDate");
  return translate("common.message.checkForUpdatesToSeeWhetherANewVersionIsAvailable");
}

function SettingsPanel({ flow }: { flow: UpdateFlow }) {
  const app = flow.appInfo;
  const installedVersion = app
    ? translate("common.message.currentVersionValueValue", { p0: app.version, p1: app.buildNumber === "" ? "" : ` (${app.buildNumber})` })
    : translate("common.message.checkingInstalledVersion");
  return (
    <div className="flex flex-col gap-3">
      <div className="flex items-center justify-between gap-3">
        <div className="flex flex-col">
          <span className="text-sm font-medium">{translate("common.message.installedVersion")}</span>
          <span className="text-sm text-muted-foreground">{installedVersion}</span>
        </div>
        <Button variant="outline" size="sm" disabled={flow.busy} onClick={() => flow.check.mutate()}>
          {flow.check.isPending ? (
            <>
              <Loader2 aria-hidden="true" className="size-4 animate-spin" />
              {translate("common.message.checking")}
            </>
          ) : (
            translate("common.message.checkForUpdates")
          )}
        </Button>
      </div>
      <p role="status" className="text-sm">
        {statusLine(flow)}
      </p>
      {flow.info?.available && flow.info.updateId && (
        <div className="flex items-center justify-between gap-3 rounded-md border border-primary/40 bg-primary/10 px-3 py-2">
          <div className="flex flex-col">
            <span className="text-sm font-medium">{`${flow.info.currentVersion} → ${flow.info.latestVersion ?? ""}`}</span>
            <span className="text-xs text-muted-foreground">{translate("common.message.reviewTheChangesBeforeInstalling")}</span>
          </div>
          <Button size="sm" disabled={flow.busy} onClick={() => flow.setCandidate(flow.info ?? null)}>
            <Download aria-hidden="true" className="size-4" />
            {translate("common.message.installUpdate")}
          </Button>
        </div>
      )}
      <ErrorLine flow={flow} />
      {flow.shownProgress && <UpdateProgressNotice progress={flow.shownProgress} />}
      <ConfirmDialog flow={flow} />
    </div>
  );
}

export function UpdatePanel({ startup = false }: { startup?: boolean }) {
  useLocale();
  const flow = useUpdateFlow(startup);
  return startup ? <StartupNotice flow={flow} /> : <SettingsPanel flow={flow} />;
}
