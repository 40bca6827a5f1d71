import { formatDateTime } from "./formatters";
import { translate } from "./text";

const MINUTE = 60_000;

function minutesSince(time: number, now: number): number {
  return Math.max(0, Math.floor((now - time) / MINUTE));
}

export function formatRelativeAge(text: string, now = Date.now()): string {
  const time = Date.parse(text);
  if (!Number.isFinite(time)) return "-";
  const minutes = minutesSince(time, now);
  if (minutes < 1) return translate("common.message.justNow");
  if (minutes < 60) return translate("common.message.valueMinutesAgo", { p0: minutes });
  const hours = Math.floor(minutes / 60);
  if (hours < 24) return translate("common.message.valueHoursAgo", { p0: hours });
  const days = Math.floor(hours / 24);
  if (days < 30) return translate("common.message.valueDaysAgo", { p0: days });
  return translate("common.message.valueMonthsAgo", { p0: Math.floor(days / 30) });
}

// The whole line, so that no state reads as "Last refreshed Not refreshed yet".
export function formatLastRefreshed(updatedAt: number | string | null | undefined, now = Date.now()): string {
  const time = typeof updatedAt === "string" ? Date.parse(updatedAt) : (updatedAt ?? 0);
  if (!Number.isFinite(time) || time <= 0) return translate("common.message.notRefreshedYet");
  const minutes = minutesSince(time, now);
  if (minutes < 1) return translate("common.message.refreshedJustNow");
  const when = minutes < 60 ? translate("common.message.valueMinutesAgo", { p0: minutes }) : formatDateTime(time);
  return translate("common.message.lastRefreshedValue", { time: when });
}
