import { formatDateTime, formatRelative } from "./formatters";
import { pluralText, translate } from "./text";

// How long ago a time was, for every view: whole minutes under an hour, hours under a day,
// days under 30, then months; each view says how far it counts and what it shows past that.
// The words are the platform's (Intl.RelativeTimeFormat, numeric "auto": one day ago reads as
// the locale's "yesterday"), except in the work items view, whose texts are its own.

type Unit = "minute" | "hour" | "day" | "month";
const ORDER: readonly Unit[] = ["minute", "hour", "day", "month"];
const NEXT_AT: Readonly<Record<Unit, number>> = { minute: 60, hour: 24, day: 30, month: Infinity };

interface Rule {
  // The largest unit counted in.
  upTo: Unit;
  // Past the largest unit's range: keep counting in it, or show the date.
  beyond: "count" | "date";
  words: "platform" | "work-items";
}

const NOW_TEXT = { platform: "common.message.justNow", "work-items": "workItems.justNow" } as const;
const WORK_ITEM_KEYS: Readonly<Record<Unit, string>> = {
  minute: "workItems.minutesAgo",
  hour: "workItems.hoursAgo",
  day: "workItems.daysAgo",
  month: "workItems.daysAgo",
};

function readTime(value: string | number): number {
  return typeof value === "number" ? value : Date.parse(value);
}

// `time` must be a finite date; a time in the future counts as now.
function ago(time: number, now: number, rule: Rule): string {
  let count = Math.max(0, Math.floor((now - time) / 60_000));
  if (count < 1) return translate(NOW_TEXT[rule.words]);
  let unit: Unit = "minute";
  for (const next of ORDER.slice(1, ORDER.indexOf(rule.upTo) + 1)) {
    if (count < NEXT_AT[unit]) break;
    count = Math.floor(count / NEXT_AT[unit]);
    unit = next;
  }
  if (count >= NEXT_AT[unit] && rule.beyond === "date") return formatDateTime(time);
  return rule.words === "platform" ? formatRelative(-count, unit) : pluralText(WORK_ITEM_KEYS[unit], count);
}

// A pull request's age on its card and in the tray: "-" for no date, then up to months.
export function formatRelativeAge(text: string, now = Date.now()): string {
  const time = readTime(text);
  return Number.isFinite(time) ? ago(time, now, { upTo: "month", beyond: "count", words: "platform" }) : "-";
}

// The whole line, so that no state reads as "Last refreshed Not refreshed yet".
export function formatLastRefreshed(updatedAt: number | string | null | undefined, now = Date.now()): string {
  const time = updatedAt === null || updatedAt === undefined ? 0 : readTime(updatedAt);
  if (!Number.isFinite(time) || time <= 0) return translate("common.message.notRefreshedYet");
  if (now - time < 60_000) return translate("common.message.refreshedJustNow");
  return translate("common.message.lastRefreshedValue", { time: ago(time, now, { upTo: "minute", beyond: "date", words: "platform" }) });
}

// A comment's time: minutes and hours, then its date; a time ahead of the clock shows its date.
export function formatCommentTime(text: string | null | undefined, now = Date.now()): string {
  if (!text) return translate("common.message.timeUnavailable");
  const time = readTime(text);
  // A time that does not read shows as every such date does ("-"), never as the raw text.
  if (!Number.isFinite(time) || time > now) return formatDateTime(time);
  return ago(time, now, { upTo: "hour", beyond: "date", words: "platform" });
}

// A run's start: minutes, hours, then days however many.
export function formatStartedAgo(startedAt: string | null, now: number): string {
  if (!startedAt) return translate("common.message.notStarted");
  const time = readTime(startedAt);
  return Number.isFinite(time) ? ago(time, now, { upTo: "day", beyond: "count", words: "platform" }) : "-";
}

// The work items view's own words for minutes, hours and days, then the date.
export function formatChangedAgo(value: string, now: number = Date.now()): string {
  const time = readTime(value);
  return Number.isFinite(time) ? ago(time, now, { upTo: "day", beyond: "date", words: "work-items" }) : "-";
}
