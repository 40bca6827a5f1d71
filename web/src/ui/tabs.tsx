import * as TabsPrimitive from "@radix-ui/react-tabs";
import type { ComponentProps, ReactNode } from "react";
import { Badge } from "./badge";
import { cn } from "./cn";

export function Tabs(props: ComponentProps<typeof TabsPrimitive.Root>) {
  return <TabsPrimitive.Root data-slot="tabs" {...props} />;
}

export function TabsList({ className, ...props }: ComponentProps<typeof TabsPrimitive.List>) {
  return (
    <TabsPrimitive.List
      data-slot="tabs-list"
      className={cn("inline-flex h-9 items-center rounded-lg bg-muted p-1", className)}
      {...props}
    />
  );
}

export function TabsTrigger({ className, ...props }: ComponentProps<typeof TabsPrimitive.Trigger>) {
  return (
    <TabsPrimitive.Trigger
      data-slot="tabs-trigger"
      className={cn(
        "inline-flex items-center gap-1.5 rounded-md px-3 py-1 text-sm font-medium focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring data-[state=active]:bg-control data-[state=active]:shadow-sm",
        className,
      )}
      {...props}
    />
  );
}

// For a panel drawn without `TabsContent`: the tab's and the panel's ids, set on both sides.
export const tabId = (tabsId: string, value: string) => `${tabsId}-tab-${value}`;
export const tabPanelId = (tabsId: string, value: string) => `${tabsId}-panel-${value}`;

export function TabsContent({ className, ...props }: ComponentProps<typeof TabsPrimitive.Content>) {
  return <TabsPrimitive.Content data-slot="tabs-content" className={cn("mt-3 outline-none", className)} {...props} />;
}

export function FilterTabsList({ className, ...props }: ComponentProps<typeof TabsPrimitive.List>) {
  return (
    <TabsPrimitive.List
      data-slot="filter-tabs-list"
      className={cn(
        // Wraps its triggers in a narrow window instead of running past its container.
        "inline-flex min-h-9 max-w-full flex-wrap items-center rounded-xl border border-border/80 bg-tab-track p-1",
        className,
      )}
      {...props}
    />
  );
}

export type FilterTabsTriggerProps = ComponentProps<typeof TabsPrimitive.Trigger> & {
  count?: number | string;
  countLabel?: string;
  selected?: boolean;
  suffix?: ReactNode;
};

export function FilterTabsTrigger({ count, countLabel, selected = false, suffix, className, children, ...props }: FilterTabsTriggerProps) {
  return (
    <TabsPrimitive.Trigger
      data-slot="filter-tabs-trigger"
      // The tab is named by its label and count in words, so the name starts with the label.
      aria-label={count !== undefined ? countLabel : undefined}
      className={cn(
        "inline-flex items-center gap-2 whitespace-nowrap rounded-lg px-3 py-1 text-xs font-medium focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring data-[state=active]:bg-tab-active data-[state=active]:text-tab-active-foreground data-[state=active]:shadow-xs",
        className,
      )}
      {...props}
    >
      {children}
      {count !== undefined && (
        <Badge variant={selected ? "default" : "outline"} aria-hidden={countLabel !== undefined || undefined} className="px-1.5 font-mono text-[10px]">
          {count}
        </Badge>
      )}
      {suffix}
    </TabsPrimitive.Trigger>
  );
}
