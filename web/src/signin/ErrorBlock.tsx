import type { ReactNode } from "react";
import type { CommandError } from "../api/command-error";

export function ErrorBlock({ error, children }: { error: CommandError; children?: ReactNode }) {
  return (
    <div role="alert" className="flex flex-col gap-1 rounded-lg border border-destructive-tint/25 bg-destructive-tint/5 p-3 text-sm">
      <p className="text-destructive-text">{error.message}</p>
      {error.hint && error.hint !== error.message && <p className="text-muted-foreground">{error.hint}</p>}
      {children}
    </div>
  );
}
