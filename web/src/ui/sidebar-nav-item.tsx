import { cva } from "class-variance-authority";
import { BellDot, type LucideIcon } from "lucide-react";
import type { ComponentProps } from "react";
import { useLocale } from "../i18n/locale-store";
import { Badge, type BadgeVariant } from "./badge";
import { cn } from "./cn";

export interface SidebarIndicator {
  count: number;
  showBadge?: boolean;
  displayCount?: string;
  variant: BadgeVariant | "running";
  stale: boolean;
  attention: boolean;
  accessibleLabel?: string;
  tooltip?: string;
  staleAt?: number;
}

export const sidebarNavItemVariants = cva(
  "relative flex w-full items-center rounded-xl border py-2 text-xs font-medium transition-colors focus-visible:outline-none focus-visible:ring-2 focus-visible:ring-ring",
  {
    variants: {
      active: {
        // Blue-600 on its own 15 % tint reads 4.0:1; the stronger blue keeps small text at 4.5:1.
        true: "border-primary-tint/25 bg-primary/15 font-semibold text-primary-text-strong shadow-xs",
        false: "border-transparent text-muted-foreground hover:bg-sidebar-accent",
      },
      compact: {
        true: "justify-center px-2",
        // In the narrowest sidebar the label keeps its words: tighter padding, and the badge drops its bell.
        false: "gap-2.5 px-3 @max-[13rem]:gap-1 @max-[13rem]:px-2",
      },
    },
    defaultVariants: { active: false, compact: false },
  },
);

export type SidebarNavItemProps = Omit<ComponentProps<"button">, "children"> & {
  icon: LucideIcon;
  label: string;
  active: boolean;
  compact?: boolean;
  indicator?: SidebarIndicator;
};

export function indicatorShown(indicator: SidebarIndicator | undefined): indicator is SidebarIndicator {
  return !!indicator && indicator.showBadge !== false && (indicator.count > 0 || indicator.showBadge === true);
}

export function indicatorText(indicator: SidebarIndicator): string {
  return indicator.displayCount ?? (indicator.count > 99 ? "99+" : String(indicator.count));
}

function RunningRing({ text, stale }: { text: string; stale: boolean }) {
  return (
    <span className="relative inline-flex size-7 items-center justify-center text-warning-text">
      {/* A new count remounts the ring: its few turns play again. */}
      <svg key={text} viewBox="0 0 28 28" className={cn("absolute inset-0", !stale && "motion-safe:animate-spin")} data-testid="sidebar-running-ring">
        <circle cx="14" cy="14" r="11" fill="none" stroke="currentColor" strokeWidth="2" strokeLinecap="round" strokeDasharray="1 4" />
      </svg>
      <span className={cn("font-semibold tabular-nums", text.length > 2 ? "text-[8px]" : "text-[9px]")}>{text}</span>
    </span>
  );
}

function Indicator({ indicator }: { indicator: SidebarIndicator }) {
  const text = indicatorText(indicator);
  return (
    <span aria-hidden="true" className={cn("inline-flex", indicator.stale && "opacity-60")}>
      {indicator.variant === "running" ? (
        <RunningRing text={text} stale={indicator.stale} />
      ) : (
        <Badge variant={indicator.variant} className="px-1.5 text-[10px] tabular-nums @max-[13rem]:px-1">
          {indicator.attention && <BellDot className="size-3 @max-[13rem]:hidden" />}
          {text}
        </Badge>
      )}
    </span>
  );
}

export function SidebarNavItem({ icon: Icon, label, active, compact = false, indicator, className, ...props }: SidebarNavItemProps) {
  useLocale();
  const shown = indicatorShown(indicator);
  return (
    <button
      data-slot="sidebar-nav-item"
      type="button"
      aria-label={indicator?.accessibleLabel ?? label}
      aria-current={active ? "page" : undefined}
      title={indicator?.tooltip ?? (compact ? label : undefined)}
      className={cn(sidebarNavItemVariants({ active, compact }), className)}
      {...props}
    >
      <Icon aria-hidden="true" className="size-4 shrink-0" />
      {!compact && <span className="min-w-0 flex-1 truncate text-left">{label}</span>}
      {shown &&
        (compact ? (
          <span className="absolute -top-1 -right-1 origin-top-right scale-75">
            <Indicator indicator={indicator} />
          </span>
        ) : (
          <span className="ml-auto">
            <Indicator indicator={indicator} />
          </span>
        ))}
    </button>
  );
}
