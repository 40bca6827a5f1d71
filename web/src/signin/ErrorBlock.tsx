import type { ReactNode } from "react";
import type { CommandError } from "../api/command-error";

export function ErrorBlock({ error, children }: { error: CommandError; children?: ReactNode }) {
  return (
    <div role="alert" className="flex flex-col gap-1 rounded-lg border border-rose-500/25 bg-rose-500/5 p-3 text-sm">
      <p className="text-rose-600 dark:text-rose-400">{error.message}</p>
      {error.hint && <p className="text-neutral-600 dark:text-neutral-400">{error.hint}</p>}
      {children}
    </div>
  );
}
