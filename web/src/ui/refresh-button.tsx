import { RefreshCw } from "lucide-react";
import { Button, type ButtonProps } from "./button";
import { cn } from "./cn";

export type RefreshButtonProps = Omit<ButtonProps, "children" | "variant" | "asChild"> & {
  label: string;
  visibleLabel?: string;
  refreshing?: boolean;
  iconOnly?: boolean;
};

export function RefreshButton({ label, visibleLabel = label, refreshing = false, iconOnly = false, size, disabled, className, ...props }: RefreshButtonProps) {
  return (
    <Button
      data-slot="refresh-button"
      type="button"
      variant="outline"
      size={iconOnly ? "icon" : (size ?? "sm")}
      aria-label={label}
      title={iconOnly ? label : undefined}
      aria-busy={refreshing || undefined}
      disabled={refreshing || disabled}
      className={cn(iconOnly && "size-8", className)}
      {...props}
    >
      <RefreshCw aria-hidden="true" className={cn("size-3.5", refreshing && "motion-safe:animate-spin")} />
      {!iconOnly && visibleLabel}
    </Button>
  );
}
