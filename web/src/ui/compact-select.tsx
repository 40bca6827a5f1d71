import type { SelectHTMLAttributes } from "react";
import { mergeClassNames } from "./cn";

export function CompactSelect({ className, ...props }: SelectHTMLAttributes<HTMLSelectElement>) {
  return (
    <select
      className={mergeClassNames(
        "h-8 min-w-32 rounded-md border border-neutral-300/80 bg-white px-3 text-xs font-medium shadow-xs focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-blue-500/70 focus-visible:ring-offset-1 disabled:pointer-events-none disabled:opacity-50 dark:border-neutral-700/80 dark:bg-neutral-950",
        className,
      )}
      {...props}
    />
  );
}
