import { lazy, Suspense, useEffect, useState } from "react";
import { useNavigationStore } from "../stores/navigation-store";
import { isPaletteShortcut } from "../stores/palette-shortcut";

const CommandPalette = lazy(() => import("./CommandPalette").then((m) => ({ default: m.CommandPalette })));

// The palette's dialog and search are read only once it is first opened; until then this
// listens for its shortcut in its place.
export function LazyCommandPalette() {
  const open = useNavigationStore((s) => s.paletteOpen);
  const [wanted, setWanted] = useState(open);
  if (open && !wanted) setWanted(true);

  useEffect(() => {
    if (wanted) return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (!isPaletteShortcut(event)) return;
      event.preventDefault();
      useNavigationStore.getState().togglePalette();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [wanted]);

  if (!wanted) return null;
  return (
    <Suspense fallback={null}>
      <CommandPalette />
    </Suspense>
  );
}
