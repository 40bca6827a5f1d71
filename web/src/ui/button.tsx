import { Slot } from "@radix-ui/react-slot";
import { cva, type VariantProps } from "class-variance-authority";
import type { ButtonHTMLAttributes } from "react";
import { mergeClassNames } from "./cn";

export const buttonVariants = cva(
  "tactile-press inline-flex items-center justify-center gap-2 whitespace-nowrap rounded-md text-sm font-medium transition-colors focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-blue-500 focus-visible:ring-offset-1 disabled:pointer-events-none disabled:opacity-50",
  {
    variants: {
      variant: {
        default: "border border-blue-500/30 bg-blue-600 text-white shadow-sm shadow-blue-600/20 hover:bg-blue-500",
        approve: "border border-emerald-500/30 bg-emerald-600 text-white shadow-sm shadow-emerald-600/20 hover:bg-emerald-500",
        destructive: "border border-rose-500/30 bg-rose-600 text-white shadow-sm shadow-rose-600/20 hover:bg-rose-500",
        outline:
          "border border-neutral-300/80 shadow-xs hover:bg-neutral-100/80 dark:border-neutral-700/80 dark:hover:bg-neutral-800/80",
        ghost: "hover:bg-neutral-100 dark:hover:bg-neutral-800",
        link: "text-blue-600 underline-offset-4 hover:underline",
      },
      size: {
        default: "h-9 px-4 py-2",
        sm: "h-8 px-3 text-xs",
        lg: "h-10 px-6",
        icon: "size-9",
      },
    },
    defaultVariants: { variant: "default", size: "default" },
  },
);

export interface ButtonProps extends ButtonHTMLAttributes<HTMLButtonElement>, VariantProps<typeof buttonVariants> {
  asChild?: boolean;
}

export function Button({ variant, size, asChild = false, className, ...props }: ButtonProps) {
  const Component = asChild ? Slot : "button";
  return <Component className={mergeClassNames(buttonVariants({ variant, size }), className)} {...props} />;
}
