// @vitest-environment jsdom
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { SettingsDto } from "../api/types";
import { getLocale, setLocale } from "../i18n/locale-store";

const api = { getSettings: vi.fn(), setPersonalization: vi.fn() };
vi.mock("../api/client", () => ({ ApiClient: api }));
vi.mock("../data/events", () => ({ onPersonalizationChanged: async () => () => undefined }));

const { PreferencesProvider } = await import("./PreferencesProvider");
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
});
