import { useEffect, useId, useState, type ReactNode } from "react";
import type { PersonalizationPreference } from "../api/types";
import { usePreferences, usePreferencesText } from "../data/preferences-context";
import { Button } from "../ui/button";

type Key = keyof PersonalizationPreference;
const RESET: Partial<PersonalizationPreference> = { theme: "system", editorFont: "system_mono", editorFontSizePx: 12, editorLineHeight: "normal" };

export function SettingRow({ title, description, htmlFor, children }: { title: string; description?: ReactNode; htmlFor?: string; children: ReactNode }) {
  return (
    <div className="flex items-center justify-between gap-4 py-2">
      <div className="flex flex-col">
        <label htmlFor={htmlFor} className="text-sm font-medium">
          {title}
        </label>
        {description && <span className="text-xs text-muted-foreground">{description}</span>}
      </div>
      {children}
    </div>
  );
}

export function SettingsSection({ title, description, children }: { title: string; description?: string; children: ReactNode }) {
  const id = useId();
  return (
    <section aria-labelledby={id} className="flex flex-col gap-1 rounded-lg border border-border p-4">
      <h2 id={id} className="text-base font-semibold">
        {title}
      </h2>
      {description && <p className="text-xs text-muted-foreground">{description}</p>}
      {children}
    </section>
  );
}

function useSystemDark(): boolean {
  const query = typeof window !== "undefined" && window.matchMedia ? window.matchMedia("(prefers-color-scheme: dark)") : null;
  const [dark, setDark] = useState(query?.matches ?? false);
  useEffect(() => {
    if (!query) return;
    const listen = (event: MediaQueryListEvent) => setDark(event.matches);
    query.addEventListener("change", listen);
    return () => query.removeEventListener("change", listen);
  }, [query]);
  return dark;
}

export function AppearanceSettings() {
  const t = usePreferencesText();
  const { value, pending, save } = usePreferences();
  const [status, setStatus] = useState<"saved" | "failed" | null>(null);
  const systemDark = useSystemDark();

  const change = (changes: Partial<PersonalizationPreference>) => {
    setStatus(null);
    save(changes).then(
      () => setStatus("saved"),
      () => setStatus("failed"),
    );
  };
  const select = (key: Key, options: [string, string][], numeric = false) => (
    <select
      id={`preference-${key}`}
      className="w-48 rounded-md border border-input bg-background px-2 py-1 text-sm"
      disabled={pending}
      value={String(value[key])}
      onChange={(e) => change({ [key]: numeric ? Number(e.target.value) : e.target.value } as Partial<PersonalizationPreference>)}
    >
      {options.map(([option, label]) => (
        <option key={option} value={option}>
          {label}
        </option>
      ))}
    </select>
  );
  const effectiveTheme = value.theme === "dark" || (value.theme === "system" && systemDark) ? t("settings.dark") : t("settings.light");

  return (
    <>
      <SettingsSection title={t("settings.general")}>
        <SettingRow title={t("settings.language")} htmlFor="preference-locale" description={t("settings.effectiveLanguage", { language: value.effectiveLocale === "ko" ? "한국어" : "English" })}>
          {select("locale", [["system", t("settings.system")], ["ko", "한국어"], ["en", "English"]])}
        </SettingRow>
      </SettingsSection>
      <SettingsSection title={t("settings.appearance")}>
        <SettingRow title={t("settings.theme")} htmlFor="preference-theme" description={t("settings.effectiveTheme", { theme: effectiveTheme })}>
          {select("theme", [["system", t("settings.system")], ["light", t("settings.light")], ["dark", t("settings.dark")]])}
        </SettingRow>
        <SettingRow title={t("settings.codeFont")} htmlFor="preference-editorFont">
          {select("editorFont", [
            ["system_mono", t("settings.systemMono")],
            ["cascadia_mono", "Cascadia Mono"],
            ["consolas", "Consolas"],
            ["jetbrains_mono", "JetBrains Mono"],
            ["fira_code", "Fira Code"],
          ])}
        </SettingRow>
        <SettingRow title={t("settings.fontSize")} htmlFor="preference-editorFontSizePx">
          {select("editorFontSizePx", [11, 12, 13, 14, 16].map((n) => [String(n), `${n}px`]), true)}
        </SettingRow>
        <SettingRow title={t("settings.lineHeight")} htmlFor="preference-editorLineHeight">
          {select("editorLineHeight", [["compact", t("settings.compact")], ["normal", t("settings.normal")], ["relaxed", t("settings.relaxed")]])}
        </SettingRow>
        <p className="text-xs text-muted-foreground">{t("settings.fontHint")}</p>
        <figure aria-label={t("settings.preview")} className="rounded bg-muted p-3">
          <pre className="editor-text whitespace-pre-wrap">{t("settings.previewText")}</pre>
        </figure>
        <div className="flex items-center gap-2">
          <Button variant="ghost" size="sm" disabled={pending} onClick={() => change(RESET)}>
            {t("settings.resetAppearance")}
          </Button>
          {status === "saved" && <span role="status" className="text-xs">{t("settings.saved")}</span>}
          {status === "failed" && <span role="alert" className="text-xs text-destructive-text">{t("settings.saveFailed")}</span>}
        </div>
      </SettingsSection>
    </>
  );
}
