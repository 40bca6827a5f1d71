import type { Locale } from "./catalogs";
import { getLocale } from "./locale-store";

export interface Formatters {
  clock: Intl.DateTimeFormat;
  number: Intl.NumberFormat;
  date: Intl.DateTimeFormat;
  relative: Intl.RelativeTimeFormat;
  plural: Intl.PluralRules;
}

const cache = new Map<Locale, Formatters>();

export function tagFor(locale: string): string {
  return locale === "ko" ? "ko-KR" : "en-US";
}

export function localeTag(): string {
  return tagFor(getLocale());
}

// Intl objects are slow to build: one set per language, each made on its first use, so that
// the first screen pays only for the ones it shows.
function lazyFormatters(tag: string): Formatters {
  let clock: Intl.DateTimeFormat | undefined;
  let number: Intl.NumberFormat | undefined;
  let date: Intl.DateTimeFormat | undefined;
  let relative: Intl.RelativeTimeFormat | undefined;
  let plural: Intl.PluralRules | undefined;
  return {
    get clock() {
      return (clock ??= new Intl.DateTimeFormat(tag, { hour: "2-digit", minute: "2-digit", second: "2-digit" }));
    },
    get number() {
      return (number ??= new Intl.NumberFormat(tag));
    },
    get date() {
      return (date ??= new Intl.DateTimeFormat(tag, { dateStyle: "medium", timeStyle: "short" }));
    },
    get relative() {
      return (relative ??= new Intl.RelativeTimeFormat(tag, { numeric: "auto" }));
    },
    get plural() {
      return (plural ??= new Intl.PluralRules(tag));
    },
  };
}

export function formattersFor(locale: string): Formatters {
  const key: Locale = locale === "ko" ? "ko" : "en";
  let set = cache.get(key);
  if (!set) {
    set = lazyFormatters(tagFor(key));
    cache.set(key, set);
  }
  return set;
}

// The first formatter the page builds also loads the platform's locale data, some 17 ms in the
// desktop window's script engine: built while the first screen's answers are on their way, it
// is off the path to the first rows, which show relative times.
export function prepareFormatters(locale: string): void {
  void formattersFor(locale).relative;
}

export function formatNumber(n: number): string {
  return formattersFor(getLocale()).number.format(n);
}

export function formatDateTime(value: string | number): string {
  const date = new Date(value);
  return Number.isFinite(date.getTime()) ? formattersFor(getLocale()).date.format(date) : "-";
}

export function formatRelative(value: number, unit: Intl.RelativeTimeFormatUnit): string {
  return formattersFor(getLocale()).relative.format(value, unit);
}

export function formatClock(time: number): string {
  return formattersFor(getLocale()).clock.format(time);
}
