// @vitest-environment jsdom
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { SettingsDto } from "../api/types";
import { getLocale, setLocale } from "../i18n/locale-store";

const api = { getSettings: vi.fn(), setPersonalization: vi.fn() };
vi.mock("../api/client", () => ({ ApiClient: api }));
// Every subscriber, so that a test can announce a change as the back end does.
const listeners = new Set<(record: SettingsDto["personalization"]) => void>();
vi.mock("../data/events", () => ({
  onPersonalizationChanged: async (handler: (record: SettingsDto["personalization"]) => void) => {
    listeners.add(handler);
    return () => void listeners.delete(handler);
  },
}));
const announce = (record: SettingsDto["personalization"]) => listeners.forEach((listener) => listener(record));

const { askFirstSettings, PreferencesProvider } = await import("./PreferencesProvider");
const { createQueryClient } = await import("../data/query-client");

const korean = {
  personalization: { locale: "ko", theme: "light", editorFont: "system_mono", editorFontSizePx: 12, editorLineHeight: "normal", effectiveLocale: "ko" },
} as SettingsDto;

afterEach(() => {
  cleanup();
  api.getSettings.mockReset();
  setLocale("ko");
});

describe("PreferencesProvider", () => {
  it("takes the settings asked for when the page loaded instead of asking again, and asks anew on a later focus", async () => {
    setLocale("en");
    api.getSettings.mockResolvedValue(korean);
    render(
      <PreferencesProvider client={createQueryClient()} firstSettings={Promise.resolve(korean)}>
        <p>shown</p>
      </PreferencesProvider>,
    );
    expect(await screen.findByText("shown")).toBeTruthy();
    expect(getLocale()).toBe("ko");
    expect(api.getSettings).not.toHaveBeenCalled();
    await act(async () => void window.dispatchEvent(new Event("focus")));
    expect(api.getSettings).toHaveBeenCalledTimes(1);
  });

  it("asks again when a change was announced between the page's first ask and the first load", async () => {
    setLocale("en");
    const english = { personalization: { ...korean.personalization, locale: "en", effectiveLocale: "en" } } as SettingsDto;
    // The page asked while the settings were still Korean; another window then chose English.
    api.getSettings.mockResolvedValueOnce(korean).mockResolvedValue(english);
    const firstSettings = askFirstSettings();
    await act(async () => announce(english.personalization));
    render(
      <PreferencesProvider client={createQueryClient()} firstSettings={firstSettings}>
        <p>shown</p>
      </PreferencesProvider>,
    );
    expect(await screen.findByText("shown")).toBeTruthy();
    expect(api.getSettings).toHaveBeenCalledTimes(2);
    expect(getLocale()).toBe("en");
  });
});
