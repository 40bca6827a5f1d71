import { clsx, type ClassValue } from "clsx";
import { twMerge } from "tailwind-merge";

// Later classes win over earlier ones of the same kind, so a caller's className overrides a component's look.
export function cn(...parts: ClassValue[]): string {
  return twMerge(clsx(parts));
}
