import { formatDateTime } from "../../i18n/formatters";
import { translate } from "../../i18n/text";

const MINUTE = 60_000;

export function formatCommentTime(text: string | null | undefined, now = Date.now()): string {
  if (!text) return translate("common.message.timeUnavailable");
  const time = Date.parse(text);
  // A time that does not read shows as every such date does ("-"), never as the raw text.
  if (Number.isNaN(time) || time > now) return formatDateTime(time);
  const minutes = Math.floor((now - time) / MINUTE);
  if (minutes < 1) return translate("common.message.justNow");
  if (minutes < 60) return translate("common.message.valueMinutesAgo", { p0: minutes });
  if (minutes < 24 * 60) return translate("common.message.valueHoursAgo", { p0: Math.floor(minutes / 60) });
  return formatDateTime(time);
}
