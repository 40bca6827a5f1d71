import { cva, type VariantProps } from "class-variance-authority";
import type { HTMLAttributes } from "react";
import { mergeClassNames } from "./cn";

export const badgeVariants = cva(
  "inline-flex items-center justify-center gap-1.5 rounded-full border px-2.5 py-0.5 text-xs font-medium transition-all",
  {
    variants: {
      variant: {
        default:
          "border-neutral-200/60 bg-neutral-100 text-neutral-800 dark:border-neutral-700/60 dark:bg-neutral-800 dark:text-neutral-200",
        success:
          "border-emerald-500/25 bg-emerald-500/10 text-emerald-600 shadow-[0_0_10px_rgb(16_185_129/0.12)] dark:text-emerald-400 dark:shadow-[0_0_12px_rgb(16_185_129/0.18)]",
        failure:
          "border-rose-500/25 bg-rose-500/10 text-rose-600 shadow-[0_0_10px_rgb(244_63_94/0.12)] dark:text-rose-400 dark:shadow-[0_0_12px_rgb(244_63_94/0.18)]",
        running: "border-amber-500/25 bg-amber-500/10 text-amber-600 dark:text-amber-400",
        attention:
          "border-amber-500/35 bg-amber-500/15 text-amber-700 dark:border-amber-400/35 dark:bg-amber-400/15 dark:text-amber-300",
        outline: "border-neutral-300 text-neutral-600 dark:border-neutral-700 dark:text-neutral-400",
      },
    },
    defaultVariants: { variant: "default" },
  },
);

export type BadgeVariant = NonNullable<VariantProps<typeof badgeVariants>["variant"]>;

export interface BadgeProps extends HTMLAttributes<HTMLSpanElement>, VariantProps<typeof badgeVariants> {}

export function Badge({ variant, className, ...props }: BadgeProps) {
  return <span className={mergeClassNames(badgeVariants({ variant }), className)} {...props} />;
}
