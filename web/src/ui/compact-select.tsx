import type { ComponentProps } from "react";
import { cn } from "./cn";

export function CompactSelect({ className, ...props }: ComponentProps<"select">) {
  return (
    <select
      data-slot="compact-select"
      className={cn(
        "h-8 min-w-32 rounded-md border border-input/80 bg-control px-3 text-xs font-medium shadow-xs focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring/70 focus-visible:ring-offset-1 disabled:pointer-events-none disabled:opacity-50",
        className,
      )}
      {...props}
    />
  );
}
