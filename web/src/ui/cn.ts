import { clsx, type ClassValue } from "clsx";
import { twMerge } from "tailwind-merge";

// Later classes win over earlier ones of the same kind, so callers can override a component's look.
export function mergeClassNames(...parts: ClassValue[]): string {
  return twMerge(clsx(parts));
}
