import { createContext, useContext, useLayoutEffect, useMemo, useRef } from "react";

// Whether what a piece of work started for is still what the view shows. Work that awaits a
// command captures it first and asks again after every awaited step: an answer for something no
// longer on screen may touch its own cache entry and nothing else.
export interface OnScreen {
  // The key of what is shown, for work that must mark another key's cache entry.
  readonly key: string;
  capture(): () => boolean;
}

const GONE = Symbol("gone");

// `key` names what is shown (account, organisation, pull request …); a new key, or the view
// leaving the page, makes every earlier capture late. A view shown again is a new one.
export function useOnScreen(key: string): OnScreen {
  const shown = useRef<string | typeof GONE>(key);
  useLayoutEffect(() => {
    shown.current = key;
    return () => {
      shown.current = GONE;
    };
  }, [key]);
  return useMemo(
    () => ({
      key,
      capture: () => {
        const started = shown.current;
        return () => started !== GONE && shown.current === started;
      },
    }),
    [key],
  );
}

// Outside a view that names what it shows, nothing is ever late.
const ALWAYS: OnScreen = { key: "", capture: () => () => true };

export const OnScreenContext = createContext<OnScreen>(ALWAYS);

// The capture of the nearest view that names what it shows.
export function useOnScreenContext(): OnScreen {
  return useContext(OnScreenContext);
}
