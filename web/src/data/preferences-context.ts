import { createContext, useCallback, useContext } from "react";
import type { PersonalizationDto, PersonalizationPreference } from "../api/types";
import { formatText, type TextArgs } from "../i18n/text";
import { DEFAULT_PERSONALIZATION } from "./personalization";

export interface Preferences {
  value: PersonalizationDto;
  pending: boolean;
  save(changes: Partial<PersonalizationPreference>): Promise<void>;
}

const OUTSIDE: Preferences = {
  value: DEFAULT_PERSONALIZATION,
  pending: false,
  save: () => Promise.reject(new Error("Preferences not ready")),
};

export const PreferencesContext = createContext<Preferences>(OUTSIDE);

export function usePreferences(): Preferences {
  return useContext(PreferencesContext);
}

// Looks texts up in the provider's language, so a view switches language in the same render as its record.
export function usePreferencesText(): (key: string, args?: TextArgs) => string {
  const locale = usePreferences().value.effectiveLocale;
  return useCallback((key: string, args?: TextArgs) => formatText(locale, key, args), [locale]);
}
