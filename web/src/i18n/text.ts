import { catalogFor, catalogs, hasKey } from "./catalogs";
import { formatNumber, formatRelative, formattersFor } from "./formatters";
import { getLocale } from "./locale-store";

export type TextArgs = Readonly<Record<string, unknown>>;

// A text not looked up yet: resolved in whatever language is current when it is shown.
export interface LazyText {
  key: string;
  args?: TextArgs;
}

export type TextValue = string | LazyText | { message: string } | null | undefined;

const PLACEHOLDER = /\{([A-Za-z0-9_]+)\}/g;

export function formatText(locale: string, key: string, args?: TextArgs): string {
  const text = catalogFor(locale)[key] ?? catalogs.en[key] ?? key;
  const values = args ?? {};
  return text.replace(PLACEHOLDER, (placeholder, name: string) => {
    if (!Object.prototype.hasOwnProperty.call(values, name)) return placeholder;
    const value = values[name];
    if (value === null || value === undefined) return "";
    if (typeof value === "object") {
      if ("key" in value) {
        const nested = value as LazyText;
        return formatText(locale, nested.key, nested.args);
      }
      return String((value as { message?: unknown }).message ?? "");
    }
    return String(value);
  });
}

const RELATIVE_UNITS: Readonly<Record<string, Intl.RelativeTimeFormatUnit>> = {
  "common.message.valueMinutesAgo": "minute",
  "common.message.valueHoursAgo": "hour",
  "common.message.valueDaysAgo": "day",
  "common.message.valueMonthsAgo": "month",
};

export function translate(key: string, args?: TextArgs): string {
  const unit = RELATIVE_UNITS[key];
  const amount = args?.p0;
  if (unit && typeof amount === "number") return formatRelative(-amount, unit);
  return formatText(getLocale(), key, args);
}

export function lazyText(key: string, args?: TextArgs): LazyText {
  return args === undefined ? { key } : { key, args };
}

export function resolveText(value: TextValue): string {
  if (value === null || value === undefined || value === "") return "";
  if (typeof value === "string") return value;
  if ("key" in value) return translate(value.key, value.args);
  return value.message;
}

// Thrown by form checks; its message follows the language at every read.
export class LocalizedError extends Error {
  constructor(private readonly text: TextValue) {
    super();
    this.name = "LocalizedError";
    Object.defineProperty(this, "message", { get: () => resolveText(this.text), enumerable: false, configurable: true });
  }
}

// The catalog's form of `base` for `n`: "zero" and "one" where the catalog has them, else "other".
export function pluralText(base: string, n: number, args?: TextArgs): string {
  const category = n === 0 && hasKey(`${base}.zero`) ? "zero" : formattersFor(getLocale()).plural.select(n);
  const form = `${base}.${category}`;
  return translate(hasKey(form) ? form : `${base}.other`, { ...args, count: formatNumber(n) });
}
