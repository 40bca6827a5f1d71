import type { HTMLAttributes } from "react";
import { mergeClassNames } from "./cn";

type DivProps = HTMLAttributes<HTMLDivElement>;

export function Card({ className, ...props }: DivProps) {
  return (
    <div
      className={mergeClassNames(
        "rounded-xl border border-neutral-200/80 bg-white shadow-xs dark:border-neutral-800/90 dark:bg-[#131722]/90 dark:shadow-[0_4px_20px_-4px_rgb(0_0_0/0.5)]",
        className,
      )}
      {...props}
    />
  );
}

export function CardHeader({ className, ...props }: DivProps) {
  return <div className={mergeClassNames("flex flex-col gap-1 p-4", className)} {...props} />;
}

export function CardTitle({ className, ...props }: HTMLAttributes<HTMLHeadingElement>) {
  return <h3 className={mergeClassNames("text-sm leading-tight font-semibold", className)} {...props} />;
}

export function CardContent({ className, ...props }: DivProps) {
  return <div className={mergeClassNames("p-4 pt-0", className)} {...props} />;
}
