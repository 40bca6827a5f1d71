import { useSyncExternalStore } from "react";
import type { Locale } from "./catalogs";

let current: Locale = "ko";
const subscribers = new Set<() => void>();

export function getLocale(): Locale {
  return current;
}

export function setLocale(locale: Locale): void {
  if (locale === current) return;
  current = locale;
  for (const notify of [...subscribers]) notify();
}

export function subscribeLocale(notify: () => void): () => void {
  // A wrapper per subscription, so that one callback subscribed twice is called twice.
  const entry = () => notify();
  subscribers.add(entry);
  return () => void subscribers.delete(entry);
}

export function useLocale(): Locale {
  return useSyncExternalStore(subscribeLocale, getLocale, getLocale);
}
