import { cn } from "./cn";

// The class merger builds its tables on its first call, some 10 ms in the desktop window's
// script engine: built while the first screen's lists are on their way, not inside its first
// frame.
export function warmUpClassMerger(): void {
  setTimeout(() => void cn("px-1", "px-2"), 0);
}
