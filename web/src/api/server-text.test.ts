import { afterEach, describe, expect, it } from "vitest";
import { catalogs } from "../i18n/catalogs";
import { setLocale } from "../i18n/locale-store";
// The keys whose Korean texts the back end compiles in and sends inside payloads.
import keys from "../../../src/domain/server_text_keys.json";
import { translateServerText } from "./server-text";

afterEach(() => setLocale("ko"));

describe("texts the back end sends", () => {
  it("covers the batch and readiness texts", () => {
    expect(keys.filter((key) => key.startsWith("batch.")).length).toBeGreaterThanOrEqual(12);
    expect(keys.filter((key) => key.startsWith("readiness.")).length).toBeGreaterThanOrEqual(7);
  });

  it.each(keys)("%s reads back in both languages", (key) => {
    const sent = catalogs.ko[key];
    expect(sent).toBeTruthy();
    expect(catalogs.en[key]).toBeTruthy();
    for (const locale of ["en", "ko"] as const) {
      setLocale(locale);
      // No other key may share the Korean text, or the reader could pick the wrong one.
      expect(translateServerText(sent)).toBe(catalogs[locale][key]);
    }
  });
});

describe("server texts", () => {
  it("maps a Korean catalog text to the English text of its key", () => {
    setLocale("en");
    expect(translateServerText(catalogs.ko["common.message.noVote"])).toBe(catalogs.en["common.message.noVote"]);
  });

  it("falls back to the code, then to the generic failure", () => {
    setLocale("en");
    expect(translateServerText("투표 충돌", "VOTE_CONFLICT")).toBe(catalogs.en["errors.VOTE_CONFLICT"]);
    expect(translateServerText("unknown text")).toBe(catalogs.en["errors.UNKNOWN"]);
    setLocale("ko");
    expect(translateServerText("투표 충돌", "VOTE_CONFLICT")).toBe("투표 충돌");
    expect(translateServerText("")).toBe("");
  });
});
