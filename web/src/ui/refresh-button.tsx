import { RefreshCw } from "lucide-react";
import { Button, type ButtonProps } from "./button";
import { mergeClassNames } from "./cn";

export interface RefreshButtonProps extends Omit<ButtonProps, "children" | "variant" | "asChild"> {
  label: string;
  visibleLabel?: string;
  refreshing?: boolean;
  iconOnly?: boolean;
}

export function RefreshButton({ label, visibleLabel = label, refreshing = false, iconOnly = false, size, disabled, className, ...props }: RefreshButtonProps) {
  return (
    <Button
      type="button"
      variant="outline"
      size={iconOnly ? "icon" : (size ?? "sm")}
      aria-label={label}
      title={iconOnly ? label : undefined}
      aria-busy={refreshing || undefined}
      disabled={refreshing || disabled}
      className={mergeClassNames(iconOnly && "size-8", className)}
      {...props}
    >
      <RefreshCw aria-hidden="true" className={mergeClassNames("size-3.5", refreshing && "motion-safe:animate-spin")} />
      {!iconOnly && visibleLabel}
    </Button>
  );
}
