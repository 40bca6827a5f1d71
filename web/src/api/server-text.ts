import { localizeCommandError } from "./command-error";
import { catalogs } from "../i18n/catalogs";
import { translate } from "../i18n/text";

// Korean first, then English, so that an English text wins when both languages share it. Made
// at its first use, not as the page's script starts: some thousands of entries that only the
// batch results and a pull request's readiness read.
let reverse: ReadonlyMap<string, string> | undefined;

function textKeys(): ReadonlyMap<string, string> {
  if (!reverse) {
    const map = new Map<string, string>();
    for (const catalog of [catalogs.ko, catalogs.en]) {
      for (const [key, text] of Object.entries(catalog)) map.set(text, key);
    }
    reverse = map;
  }
  return reverse;
}

// The catalog key whose text the back end sent, if any.
export function serverTextKey(text: string | null | undefined): string | undefined {
  return text ? textKeys().get(text) : undefined;
}

// Texts inside payloads (batch item messages, completion blockers) arrive as the back end wrote them.
export function translateServerText(text: string | null | undefined, code?: string | null): string {
  if (text === null || text === undefined || text === "") return text ?? "";
  const key = textKeys().get(text);
  if (key !== undefined) return translate(key);
  if (code) return localizeCommandError({ code, message: text, hint: null, retryable: false }).message;
  return translate("errors.UNKNOWN");
}
