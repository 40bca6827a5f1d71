import type { ComponentProps } from "react";
import { cn } from "./cn";

export function Card({ className, ...props }: ComponentProps<"div">) {
  return <div data-slot="card" className={cn("rounded-xl border border-card-border bg-card shadow-card", className)} {...props} />;
}

export function CardHeader({ className, ...props }: ComponentProps<"div">) {
  return <div data-slot="card-header" className={cn("flex flex-col gap-1 p-4", className)} {...props} />;
}

// A level-3 heading, or the page's own level-1 one where the card is all the page holds.
export function CardTitle({ level = 3, className, children, ...props }: ComponentProps<"h3"> & { level?: 1 | 3 }) {
  const Heading = level === 1 ? "h1" : "h3";
  return (
    <Heading data-slot="card-title" className={cn("text-sm leading-tight font-semibold", className)} {...props}>
      {children}
    </Heading>
  );
}

export function CardContent({ className, ...props }: ComponentProps<"div">) {
  return <div data-slot="card-content" className={cn("p-4 pt-0", className)} {...props} />;
}
