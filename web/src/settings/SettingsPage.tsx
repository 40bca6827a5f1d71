import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { Eye, EyeOff, KeyRound, LogOut, Trash2, TriangleAlert } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { ApiClient } from "../api/client";
import { toCommandError, type CommandError } from "../api/command-error";
import { QueryKeys } from "../data/query-keys";
import { clearWorkspaceQueries } from "../data/workspace-queries";
import { useLocale } from "../i18n/locale-store";
import { lazyText, resolveText, translate, type LazyText } from "../i18n/text";
import { usePreferencesText } from "../data/preferences-context";
import { useWorkspaceStore } from "../stores/workspace-store";
import { Button } from "../ui/button";
import { ModalDescription, ModalDialog, ModalTitle } from "../ui/modal-dialog";
import { Switch } from "../ui/switch";
import { accountQuery } from "../data/account-queries";
import { UpdatePanel } from "../ui/update-panel/UpdatePanel";
import { AppearanceSettings, SettingRow, SettingsSection } from "./AppearanceSettings";
import { CommentPresetManager } from "./CommentPresetManager";
import { buildsQuery, POLL_INTERVAL_OPTIONS, settingsQuery, uniquePipelines, type WatchEntry } from "../data/settings-queries";
import { watchRowText } from "./watch-row";

export function SettingsPage() {
  useLocale();
  const t = usePreferencesText();
  const client = useQueryClient();
  const settings = useQuery(settingsQuery);
  const account = useQuery(accountQuery);
  const org = useWorkspaceStore((s) => s.org);
  const project = useWorkspaceStore((s) => s.project);
  const [error, setError] = useState<CommandError | null>(null);
  const [notice, setNotice] = useState<LazyText | null>(null);
  const [logoutDialogOpen, setLogoutDialogOpen] = useState(false);

  const refresh = () => {
    setError(null);
    void client.invalidateQueries({ queryKey: QueryKeys.settings });
    void client.invalidateQueries({ queryKey: QueryKeys.cacheStatus });
  };
  const failed = (failure: unknown) => setError(toCommandError(failure));

  const cacheSwitch = useMutation({
    mutationFn: (enabled: boolean) => ApiClient.setCacheEnabled(enabled),
    onSuccess: (_answer, enabled) => {
      setNotice(lazyText(enabled ? "common.message.localCacheEnabledVariant2" : "common.message.localCacheDisabledAndItsDatabaseDeleted"));
      refresh();
      return client.invalidateQueries();
    },
    onError: failed,
  });
  const interval = useMutation({ mutationFn: (seconds: number | null) => ApiClient.setPollInterval(seconds), onSuccess: refresh, onError: failed });
  const clearCache = useMutation({
    mutationFn: (which: "org" | "all") => ApiClient.clearCache(which === "org" ? org : null),
    onSuccess: (_answer, which) => {
      setNotice(which === "org" ? lazyText("common.message.clearedCacheForValue", { p0: org }) : lazyText("common.message.allCachesCleared"));
      refresh();
      return client.invalidateQueries();
    },
    onError: failed,
  });
  const signOut = useMutation({
    mutationFn: (which: "org" | "all") => ApiClient.logout(which === "org" ? org : null),
    onSuccess: async () => {
      setLogoutDialogOpen(false);
      useWorkspaceStore.getState().reset();
      clearWorkspaceQueries(client);
      await client.refetchQueries({ queryKey: QueryKeys.account, type: "active" });
    },
    onError: failed,
  });
  const watched = useMutation({ mutationFn: (targets: WatchEntry[]) => ApiClient.setWatchTargetPrefs(targets), onSuccess: refresh, onError: failed });

  if (!settings.data) {
    return settings.isError ? (
      <div role="alert" className="mx-auto flex max-w-3xl items-center gap-2">
        {t("settings.loadFailed")}
        <Button variant="outline" size="sm" disabled={settings.isFetching} onClick={() => void settings.refetch()}>
          {t("settings.retry")}
        </Button>
      </div>
    ) : (
      <p role="status">{translate("common.message.loadingSettings")}</p>
    );
  }
  const data = settings.data;
  const orgLabel = org ?? translate("common.message.noOrganization");

  return (
    <div data-testid="settings-panel" className="mx-auto flex max-w-3xl flex-col gap-4">
      <h1 className="text-xl font-semibold">{t("settings.title")}</h1>
      {error && (
        <div role="alert" className="text-sm text-destructive-text">
          [{error.code}] {error.message}
          {error.hint !== null && error.hint !== undefined && <p className="text-xs">{error.hint}</p>}
        </div>
      )}
      {notice && <p role="status" className="text-sm">{resolveText(notice)}</p>}
      <AppearanceSettings />
      <SettingsSection title={t("settings.updates")}>
        <UpdatePanel />
      </SettingsSection>

      <SettingsSection title={translate("common.message.refreshInterval")} description={translate("common.message.automaticPollingAdapts30SecondsWhileFocused5MinutesInTheBackgroundOr2")}>
        <SettingRow title={translate("common.message.refreshInterval")} htmlFor="poll-interval">
          <select
            id="poll-interval"
            className="w-48 rounded-md border border-input bg-background px-2 py-1 text-sm"
            value={data.pollIntervalSecs === null ? "auto" : String(data.pollIntervalSecs)}
            onChange={(e) => interval.mutate(e.target.value === "auto" ? null : Number(e.target.value))}
          >
            {POLL_INTERVAL_OPTIONS.map((choice) => (
              <option key={choice.option} value={choice.option}>
                {translate(choice.label)}
              </option>
            ))}
          </select>
        </SettingRow>
      </SettingsSection>

      <WatchedPipelinesSection org={org} project={project} targets={data.watchTargets as WatchEntry[]} onChange={(list) => watched.mutate(list)} pending={watched.isPending} />

      <CommentPresetManager />

      <SettingsSection title={translate("common.message.localCache")} description={translate("common.message.useAnEncryptedLocalCacheToDisplayListsImmediately")}>
        <SettingRow title={translate("common.message.enableLocalCache")} htmlFor="cache-toggle">
          <Switch
            id="cache-toggle"
            aria-label={translate("common.message.enableLocalCache")}
            checked={data.cache.enabled}
            disabled={cacheSwitch.isPending}
            onCheckedChange={(enabled) => cacheSwitch.mutate(enabled)}
          />
        </SettingRow>
        {data.cache.enabled ? (
          <p className="flex items-center gap-1 text-xs text-warning-text">
            <TriangleAlert className="size-3.5" />
            {translate("common.message.disablingCacheDeletesItsDatabase")} <strong>{translate("common.message.immediately")}</strong>
            {translate("common.message.andAllSubsequentReadsUseTheNetworkListsAreUnavailableOffline")}
          </p>
        ) : (
          <p className="text-xs">{translate("common.message.cacheIsDisabledDataIsAlwaysFetchedRemotelyWithoutCreatingADatabase")}</p>
        )}
        {data.cache.degraded && <p role="alert" className="text-xs text-destructive-text">{translate("common.message.cacheIsUnavailableCacheUnavailableFetchingDirectlyFromTheServer")}</p>}
        <div className="flex justify-end gap-2">
          <Button variant="outline" size="sm" disabled={!org || clearCache.isPending} onClick={() => clearCache.mutate("org")}>
            <Trash2 className="size-3.5" />
            {translate("common.message.clearCache")}
            {orgLabel})
          </Button>
          <Button variant="outline" size="sm" disabled={clearCache.isPending} onClick={() => clearCache.mutate("all")}>
            <Trash2 className="size-3.5" />
            {translate("common.message.clearAllCaches")}
          </Button>
        </div>
      </SettingsSection>

      <SettingsSection title={translate("common.message.account")} description={translate("common.message.signingOutRemovesCredentialsAndCacheForThisOrganization")}>
        {account.data?.sessionOnly && (
          <p data-testid="settings-session-only" className="flex items-center gap-1 text-xs text-warning-text">
            <KeyRound className="size-3.5" />
            {translate("signin.sessionOnly")}
          </p>
        )}
        <SettingRow title={t("settings.signOutOrg")} description={org ? undefined : t("settings.noOrg")}>
          <Button variant="outline" size="sm" disabled={!org || signOut.isPending} onClick={() => signOut.mutate("org")}>
            <LogOut className="size-3.5" />
            {translate("common.message.signOut")}
            {orgLabel})
          </Button>
        </SettingRow>
        <SettingRow title={t("settings.logoutAll")} description={t("settings.logoutDescription")}>
          <Button
            variant="ghost"
            size="sm"
            disabled={signOut.isPending}
            onClick={() => {
              setError(null);
              setLogoutDialogOpen(true);
            }}
          >
            <LogOut className="size-3.5" />
            {translate("common.message.signOutOfAllAccounts")}
          </Button>
        </SettingRow>
      </SettingsSection>
      {logoutDialogOpen && (
        <LogoutDialog
          error={error}
          pending={signOut.isPending}
          onCancel={() => setLogoutDialogOpen(false)}
          onConfirm={() => signOut.mutate("all")}
        />
      )}
    </div>
  );
}

function LogoutDialog({ error, pending, onCancel, onConfirm }: { error: CommandError | null; pending: boolean; onCancel(): void; onConfirm(): void }) {
  const t = usePreferencesText();
  const cancel = useRef<HTMLButtonElement>(null);
  useEffect(() => cancel.current?.focus(), []);
  return (
    <ModalDialog onDismiss={() => !pending && onCancel()} className="max-w-[28rem] gap-0">
        <ModalTitle className="text-base font-semibold">{t("settings.logoutTitle")}</ModalTitle>
        <ModalDescription className="mt-2 text-sm">{t("settings.logoutDescription")}</ModalDescription>
        {error && <p role="alert" className="mt-2 text-sm text-destructive-text">{error.message}</p>}
        <div className="mt-4 flex justify-end gap-2">
          <Button ref={cancel} variant="outline" disabled={pending} onClick={onCancel}>
            {t("common.cancel")}
          </Button>
          <Button variant="destructive" disabled={pending} onClick={onConfirm}>
            {t("settings.logoutAll")}
          </Button>
        </div>
    </ModalDialog>
  );
}

function WatchedPipelinesSection({ org, project, targets, onChange, pending }: { org: string | null; project: string | null; targets: WatchEntry[]; onChange(list: WatchEntry[]): void; pending: boolean }) {
  const builds = useQuery(buildsQuery(org, project));
  const pipelines = uniquePipelines(Array.isArray(builds.data) ? builds.data : []);
  return (
    <SettingsSection title={translate("common.message.watchedPipelines")} description={translate("common.message.sendOsNotificationsForWatchedPipelinesWhenTheirStatusChangesWithNoTargetsAll")}>
      {!org || !project ? (
        <p className="text-sm">{translate("common.message.chooseAnOrganizationAndProjectFirst")}</p>
      ) : pipelines.length === 0 ? (
        <p className="text-sm">{translate("common.message.noPipelinesToDisplay")}</p>
      ) : (
        pipelines.map((pipeline) => {
          const isWatched = targets.some((entry) => entry.pipelineId === pipeline.id);
          const row = watchRowText(isWatched, targets.length);
          return (
            <SettingRow key={pipeline.id} title={pipeline.name}>
              <Button
                variant="ghost"
                size="sm"
                aria-pressed={isWatched}
                aria-label={translate("common.message.valueWatchValue", { p0: pipeline.name, p1: translate(isWatched ? "common.message.clear" : "common.message.settings") })}
                disabled={pending}
                onClick={() =>
                  onChange(
                    isWatched
                      ? targets.filter((entry) => entry.pipelineId !== pipeline.id)
                      : [...targets, { pipelineId: pipeline.id, branchFilter: null, notifyOnSuccess: false, notifyOnFailure: true }],
                  )
                }
              >
                {row.eye ? <Eye className="size-3.5" /> : <EyeOff className="size-3.5" />}
                {translate(row.key)}
              </Button>
            </SettingRow>
          );
        })
      )}
    </SettingsSection>
  );
}
