import type { ComponentProps } from "react";
import { cn } from "./cn";

// A colour the service chose (a work item type or state) marks its text with a swatch; the text
// keeps the theme's colour, as the service's colours read poorly as text on one theme or the other.
export function ColorLabel({ color, className, children, ...props }: ComponentProps<"span"> & { color: string }) {
  return (
    <span data-slot="color-label" className={cn("inline-flex min-w-0 items-center gap-1 text-foreground", className)} {...props}>
      <span aria-hidden="true" className="size-2 shrink-0 rounded-full ring-1 ring-foreground/20" style={{ backgroundColor: color }} />
      <span className="truncate">{children}</span>
    </span>
  );
}
