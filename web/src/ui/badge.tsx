import { cva, type VariantProps } from "class-variance-authority";
import type { ComponentProps } from "react";
import { cn } from "./cn";

export const badgeVariants = cva(
  "inline-flex items-center justify-center gap-1.5 rounded-full border px-2.5 py-0.5 text-xs font-medium transition-all",
  {
    variants: {
      variant: {
        default: "border-secondary/60 bg-muted text-secondary-foreground",
        success: "border-success-tint/25 bg-success-tint/10 text-success-text shadow-glow-success",
        failure: "border-destructive-tint/25 bg-destructive-tint/10 text-destructive-text shadow-glow-destructive",
        running: "border-warning-tint/25 bg-warning-tint/10 text-warning-text",
        attention: "border-warning-highlight/35 bg-warning-highlight/15 text-warning-text-strong",
        outline: "border-input text-muted-foreground",
      },
    },
    defaultVariants: { variant: "default" },
  },
);

export type BadgeVariant = NonNullable<VariantProps<typeof badgeVariants>["variant"]>;

export type BadgeProps = ComponentProps<"span"> & VariantProps<typeof badgeVariants>;

export function Badge({ variant, className, ...props }: BadgeProps) {
  return <span data-slot="badge" className={cn(badgeVariants({ variant }), className)} {...props} />;
}
