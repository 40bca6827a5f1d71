// Local storage can be missing or throw on access (private modes, a full disk): callers get null.
export function pageStorage(): Storage | null {
  try {
    return typeof window === "undefined" ? null : window.localStorage;
  } catch {
    return null;
  }
}
