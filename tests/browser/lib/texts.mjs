// The program's own text catalogs, so that tests expect exactly what the user reads.
import { readFileSync } from "node:fs";
import { fileURLToPath } from "node:url";

const catalogDir = new URL("../../../src/infrastructure/localization/catalogs/", import.meta.url);
const catalogs = {
  en: JSON.parse(readFileSync(fileURLToPath(new URL("en.json", catalogDir)), "utf8")),
  ko: JSON.parse(readFileSync(fileURLToPath(new URL("ko.json", catalogDir)), "utf8")),
};

// The text of `key` in `locale` with its {placeholders} filled from `args`.
export function text(locale, key, args = {}) {
  const template = catalogs[locale]?.[key];
  if (template === undefined) throw new Error(`no text ${key} in the ${locale} catalog`);
  return template.replace(/\{(\w+)\}/g, (whole, name) => (name in args ? String(args[name]) : whole));
}

export const LANG_OF = { en: "en_US.UTF-8", ko: "ko_KR.UTF-8" };
