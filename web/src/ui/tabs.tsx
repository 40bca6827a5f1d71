import * as TabsPrimitive from "@radix-ui/react-tabs";
import type { ComponentProps, ReactNode } from "react";
import { Badge } from "./badge";
import { mergeClassNames } from "./cn";

export const Tabs = TabsPrimitive.Root;

export function TabsList({ className, ...props }: ComponentProps<typeof TabsPrimitive.List>) {
  return (
    <TabsPrimitive.List
      className={mergeClassNames("inline-flex h-9 items-center rounded-lg bg-neutral-100 p-1 dark:bg-neutral-800", className)}
      {...props}
    />
  );
}

export function TabsTrigger({ className, ...props }: ComponentProps<typeof TabsPrimitive.Trigger>) {
  return (
    <TabsPrimitive.Trigger
      className={mergeClassNames(
        "inline-flex items-center gap-1.5 rounded-md px-3 py-1 text-sm font-medium focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-blue-500 data-[state=active]:bg-white data-[state=active]:shadow-sm dark:data-[state=active]:bg-neutral-950",
        className,
      )}
      {...props}
    />
  );
}

export function TabsContent({ className, ...props }: ComponentProps<typeof TabsPrimitive.Content>) {
  return <TabsPrimitive.Content className={mergeClassNames("mt-3 outline-none", className)} {...props} />;
}

export function FilterTabsList({ className, ...props }: ComponentProps<typeof TabsPrimitive.List>) {
  return (
    <TabsPrimitive.List
      className={mergeClassNames(
        "inline-flex h-9 items-center rounded-xl border border-neutral-200/80 bg-neutral-200/50 p-1 dark:border-neutral-800/80 dark:bg-[#121622]/80",
        className,
      )}
      {...props}
    />
  );
}

export interface FilterTabsTriggerProps extends ComponentProps<typeof TabsPrimitive.Trigger> {
  count?: number | string;
  countLabel?: string;
  selected?: boolean;
  suffix?: ReactNode;
}

export function FilterTabsTrigger({ count, countLabel, selected = false, suffix, className, children, ...props }: FilterTabsTriggerProps) {
  return (
    <TabsPrimitive.Trigger
      className={mergeClassNames(
        "inline-flex items-center gap-2 whitespace-nowrap rounded-lg px-3 py-1 text-xs font-medium focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-blue-500 data-[state=active]:bg-white data-[state=active]:shadow-xs dark:data-[state=active]:bg-neutral-800/90 dark:data-[state=active]:text-white",
        className,
      )}
      {...props}
    >
      {children}
      {count !== undefined && (
        <Badge variant={selected ? "default" : "outline"} aria-label={countLabel} className="px-1.5 font-mono text-[10px]">
          {count}
        </Badge>
      )}
      {suffix}
    </TabsPrimitive.Trigger>
  );
}
