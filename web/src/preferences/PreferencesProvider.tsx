import type { QueryClient } from "@tanstack/react-query";
import { useEffect, useMemo, useState, type ReactNode } from "react";
import { ApiClient } from "../api/client";
import type { PersonalizationDto, SettingsDto } from "../api/types";
import { onPersonalizationChanged } from "../data/events";
import type { Unsubscribe } from "../lib/bridge";
import { QueryKeys } from "../data/query-keys";
import { queryClient } from "../data/query-client";
import { setLocale } from "../i18n/locale-store";
import { PreferencesContext, type Preferences } from "../data/preferences-context";
import { PreferencesController, type PreferencesSnapshot } from "./controller";
import { applyPersonalization, browserDefaults, DARK_SCHEME_QUERY } from "../data/personalization";

function applyToPage(record: PersonalizationDto) {
  applyPersonalization(record);
  setLocale(record.effectiveLocale);
}

function settingsCacheWriter(client: QueryClient) {
  return (record: PersonalizationDto) => {
    if (client.getQueryData(QueryKeys.settings) === undefined) return;
    client.setQueryData<SettingsDto>(QueryKeys.settings, (settings) => settings && { ...settings, personalization: record });
  };
}

// The settings asked for while the page loads, for the first load to take. A change announced
// before that load has subscribed makes the answer old: the load then asks again.
export function askFirstSettings(): Promise<SettingsDto> {
  stopEarlyListening();
  early.changed = false;
  early.listening = onPersonalizationChanged(() => {
    early.changed = true;
  });
  return ApiClient.getSettings();
}

const early: { changed: boolean; listening: Promise<Unsubscribe> | null } = { changed: false, listening: null };

function stopEarlyListening() {
  early.listening?.then((stop) => stop(), () => {});
  early.listening = null;
}

function takeFirstSettings(answer: Promise<SettingsDto>): Promise<SettingsDto> | undefined {
  stopEarlyListening();
  return early.changed ? undefined : answer;
}

// `firstSettings`: the settings already asked for when the page loaded (`askFirstSettings`); the
// first load takes that answer instead of asking again.
export function PreferencesProvider({
  children,
  client = queryClient,
  firstSettings,
}: {
  children: ReactNode;
  client?: QueryClient;
  firstSettings?: Promise<SettingsDto>;
}) {
  const [snapshot, setSnapshot] = useState<PreferencesSnapshot>(() => ({
    value: browserDefaults(navigator.language ?? ""),
    pending: false,
    ready: false,
  }));
  const [controller, setController] = useState<PreferencesController | null>(null);

  const [first] = useState(() => ({ settings: firstSettings }));

  useEffect(() => {
    const instance = new PreferencesController({
      // Called after the controller has subscribed, so no change can fall between the two.
      getSettings: () => {
        const settings = first.settings === undefined ? undefined : takeFirstSettings(first.settings);
        first.settings = undefined;
        return settings ?? ApiClient.getSettings();
      },
      setPersonalization: ApiClient.setPersonalization,
      subscribe: onPersonalizationChanged,
      apply: applyToPage,
      updateCache: settingsCacheWriter(client),
      browserLanguage: navigator.language ?? "",
      // Once shown, the children stay, whatever a later instance (strict mode) reports.
      onChange: (next) => setSnapshot((previous) => ({ ...next, ready: previous.ready || next.ready })),
    });
    setController(instance);
    instance.start();
    const onFocus = () => void instance.load();
    window.addEventListener("focus", onFocus);
    const media = typeof window.matchMedia === "function" ? window.matchMedia(DARK_SCHEME_QUERY) : null;
    const onScheme = () => instance.reapply();
    media?.addEventListener("change", onScheme);
    return () => {
      instance.stop();
      window.removeEventListener("focus", onFocus);
      media?.removeEventListener("change", onScheme);
    };
  }, [client, first]);

  const preferences = useMemo<Preferences>(
    () => ({
      value: snapshot.value,
      pending: snapshot.pending,
      save: (changes) => (controller ? controller.save(changes) : Promise.reject(new Error("Preferences not ready"))),
    }),
    [snapshot.value, snapshot.pending, controller],
  );

  if (!snapshot.ready) return null;
  return <PreferencesContext.Provider value={preferences}>{children}</PreferencesContext.Provider>;
}
