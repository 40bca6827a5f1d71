import { hasKey } from "../i18n/catalogs";
import { getLocale } from "../i18n/locale-store";
import { formatText, type TextArgs } from "../i18n/text";

// The failure record the back end sends; thrown and caught as a plain value.
export interface CommandError {
  code: string;
  message: string;
  retryable: boolean;
  hint: string | null;
  messageKey?: string;
  messageArgs?: TextArgs;
  hintKey?: string;
  hintArgs?: TextArgs;
}

// A write that was sent and never answered: it may have landed, so the view offers a reload, not a resend.
export const WRITE_OUTCOME_UNKNOWN = "WRITE_OUTCOME_UNKNOWN";
const OUTCOME_UNKNOWN_CODES: ReadonlySet<string> = new Set([WRITE_OUTCOME_UNKNOWN, "WORK_ITEM_COMMENT_OUTCOME_UNKNOWN"]);

const localized = new WeakSet<object>();

export function isCommandError(value: unknown): value is CommandError {
  return value !== null && typeof value === "object" && "code" in value && "message" in value && "retryable" in value;
}

function present(value: string | undefined | null): value is string {
  return value !== undefined && value !== null;
}

function localMessage(record: CommandError, received: string): string {
  const locale = getLocale();
  const key = present(record.messageKey) ? record.messageKey : `errors.${record.code}`;
  // Without a key of its own, the back end's Korean text is already what a Korean reader wants.
  if (((present(record.messageKey) && record.messageKey !== "") || locale !== "ko") && hasKey(key)) {
    return formatText(locale, key, record.messageArgs);
  }
  return received;
}

function localHint(record: CommandError, received: string | null): string | null {
  if (present(record.hintKey) && record.hintKey !== "" && hasKey(record.hintKey)) {
    return formatText(getLocale(), record.hintKey, record.hintArgs);
  }
  return received;
}

export function localizeCommandError(record: CommandError): CommandError {
  if (localized.has(record)) return record;
  const receivedMessage = record.message;
  const receivedHint = record.hint ?? null;
  const copy = { ...record };
  Object.defineProperty(copy, "message", {
    get: () => localMessage(copy, receivedMessage),
    enumerable: true,
    configurable: true,
  });
  Object.defineProperty(copy, "hint", {
    get: () => localHint(copy, receivedHint),
    enumerable: true,
    configurable: true,
  });
  localized.add(copy);
  return copy;
}

export function toCommandError(value: unknown): CommandError {
  if (isCommandError(value)) return localizeCommandError(value);
  const message = value instanceof Error ? value.message : String(value);
  return localizeCommandError({ code: "UNKNOWN", message, retryable: true, hint: null });
}

// What a view shows for any caught failure: the localized message, never a raw exception text.
export function errorText(value: unknown): string {
  return toCommandError(value).message;
}

export function isOutcomeUnknown(value: unknown): boolean {
  return isCommandError(value) && OUTCOME_UNKNOWN_CODES.has(value.code);
}

// The record itself, for views that look at its code; null for anything else.
export function commandErrorOf(value: unknown): CommandError | null {
  return isCommandError(value) ? localizeCommandError(value) : null;
}
