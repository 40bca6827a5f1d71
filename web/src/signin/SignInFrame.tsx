import type { ReactNode } from "react";

export function SignInFrame({ children }: { children: ReactNode }) {
  return (
    <main className="flex min-h-full items-center justify-center p-8">
      <div className="w-full max-w-md">{children}</div>
    </main>
  );
}
