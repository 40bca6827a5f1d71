// The back end embeds these same two files; the front end reads them at build time so both
// sides always show the same texts.
import en from "../../../src/infrastructure/localization/catalogs/en.json";
import ko from "../../../src/infrastructure/localization/catalogs/ko.json";

export type Locale = "ko" | "en";
export type Catalog = Readonly<Record<string, string>>;

export const catalogs: Readonly<Record<Locale, Catalog>> = { en, ko };

export function catalogFor(locale: string): Catalog {
  return locale === "ko" ? catalogs.ko : catalogs.en;
}

// Both catalogs carry the same keys; the English one answers for both.
export function hasKey(key: string): boolean {
  return Object.prototype.hasOwnProperty.call(catalogs.en, key);
}
