import { afterEach, describe, expect, it } from "vitest";
import { catalogs } from "../i18n/catalogs";
import { setLocale } from "../i18n/locale-store";
import { isCommandError, toCommandError, type CommandError } from "./command-error";

afterEach(() => setLocale("ko"));

const read = (error: CommandError, locale: "en" | "ko") => {
  setLocale(locale);
  return { message: error.message, hint: error.hint };
};

describe("toCommandError", () => {
  it("localizes a record with keys in the language current at each read", () => {
    const error = toCommandError({
      code: "ADO_FORBIDDEN",
      message: "server text",
      retryable: false,
      hint: "server hint",
      messageKey: "errors.ADO_FORBIDDEN",
      hintKey: "errors.requiredScope",
      hintArgs: { scope: "vso.build" },
    });
    expect(read(error, "en")).toEqual({
      message: catalogs.en["errors.ADO_FORBIDDEN"],
      hint: catalogs.en["errors.requiredScope"].replace("{scope}", "vso.build"),
    });
    expect(read(error, "ko")).toEqual({
      message: catalogs.ko["errors.ADO_FORBIDDEN"],
      hint: catalogs.ko["errors.requiredScope"].replace("{scope}", "vso.build"),
    });
  });

  it.each([
    // A record without its own key: the code's English text, but the received text in Korean.
    { name: "no key, English", record: { code: "ADO_NOT_FOUND", message: "찾을 수 없음" }, locale: "en", expected: catalogs.en["errors.ADO_NOT_FOUND"] },
    { name: "no key, Korean", record: { code: "ADO_NOT_FOUND", message: "찾을 수 없음" }, locale: "ko", expected: "찾을 수 없음" },
    { name: "code without catalog entry, English", record: { code: "OFFLINE", message: "raw" }, locale: "en", expected: "raw" },
    { name: "code without catalog entry, Korean", record: { code: "OFFLINE", message: "raw" }, locale: "ko", expected: "raw" },
    { name: "unknown message key", record: { code: "X", message: "raw", messageKey: "errors.nothing" }, locale: "en", expected: "raw" },
    {
      name: "message arguments",
      record: { code: "ADO_RATE_LIMITED", message: "raw", messageKey: "errors.retryAfter", messageArgs: { seconds: 7 } },
      locale: "ko",
      expected: catalogs.ko["errors.retryAfter"].replace("{seconds}", "7"),
    },
  ] as const)("reads $name", ({ record, locale, expected }) => {
    const error = toCommandError({ retryable: true, hint: null, ...record });
    setLocale(locale);
    expect(error.message).toBe(expected);
  });

  it("keeps the received hint when the hint key is unknown or empty", () => {
    for (const hintKey of ["errors.nothing", ""]) {
      expect(toCommandError({ code: "X", message: "m", retryable: true, hint: "kept", hintKey }).hint, hintKey).toBe("kept");
    }
  });

  it("returns a localized record unchanged and copies the other fields of a received one", () => {
    const received = { code: "ADO_FORBIDDEN", message: "m", retryable: false, hint: null, messageKey: "errors.ADO_FORBIDDEN", messageArgs: { a: 1 } };
    const first = toCommandError(received);
    expect(first).not.toBe(received);
    expect(toCommandError(first)).toBe(first);
    expect(first).toMatchObject({ code: "ADO_FORBIDDEN", retryable: false, messageKey: "errors.ADO_FORBIDDEN", messageArgs: { a: 1 } });
    expect(Object.keys(first)).toEqual(expect.arrayContaining(["message", "hint"]));
  });

  it.each([
    ["an exception", new Error("Scope changed"), "Scope changed"],
    ["a text", "Command open_external not allowed by ACL", "Command open_external not allowed by ACL"],
    ["null", null, "null"],
    ["a record without retryable", { code: "ADO_FORBIDDEN", message: "no" }, "[object Object]"],
  ])("turns %s into an UNKNOWN record", (_name, value, raw) => {
    const error = toCommandError(value);
    expect(error).toMatchObject({ code: "UNKNOWN", retryable: true, hint: null });
    expect(error.messageKey).toBeUndefined();
    expect(read(error, "ko").message).toBe(raw);
    expect(read(error, "en").message).toBe(catalogs.en["errors.UNKNOWN"]);
  });

  it("tests presence, not type, of the three fields", () => {
    expect(isCommandError({ code: 1, message: null, retryable: "no" })).toBe(true);
    expect(isCommandError({ code: "A", message: "m" })).toBe(false);
    expect(isCommandError(null)).toBe(false);
  });
});
