import { Command as CommandPrimitive, useCommandState } from "cmdk";
import { Search } from "lucide-react";
import type { ComponentProps, ReactNode } from "react";
import { cn } from "./cn";
import { ModalDialog, ModalDescription, ModalTitle } from "./modal-dialog";

// The palette kit: cmdk's list, filtering and keyboard handling with our look.
export function Command({ className, ...props }: ComponentProps<typeof CommandPrimitive>) {
  return (
    <CommandPrimitive
      data-slot="command"
      className={cn("flex h-full w-full flex-col overflow-hidden rounded-xl bg-popover text-popover-foreground", className)}
      {...props}
    />
  );
}

interface CommandDialogProps {
  open: boolean;
  filter?: ComponentProps<typeof CommandPrimitive>["filter"];
  onOpenChange(open: boolean): void;
  label: string;
  description?: string;
  children: ReactNode;
}

// A modal: Escape and a click on the dimmed overlay close it.
export function CommandDialog(props: CommandDialogProps) {
  return props.open ? <CommandDialogPanel {...props} /> : null;
}

function CommandDialogPanel({ onOpenChange, label, description, filter, children }: CommandDialogProps) {
  return (
    <ModalDialog
      onDismiss={() => onOpenChange(false)}
      overlayClassName="block bg-black/50 p-0 backdrop-blur-[2px]"
      className="fixed top-[20%] left-1/2 block w-[min(36rem,92vw)] -translate-x-1/2 overflow-hidden p-0 shadow-2xl"
    >
      <ModalTitle className="sr-only">{label}</ModalTitle>
      <ModalDescription className="sr-only">{description ?? label}</ModalDescription>
      <Command label={label} filter={filter}>
        {children}
      </Command>
    </ModalDialog>
  );
}

export function CommandInput({ className, ...props }: ComponentProps<typeof CommandPrimitive.Input>) {
  return (
    <div data-slot="command-input-wrapper" className="flex h-11 items-center gap-2 border-b border-border px-3">
      <Search aria-hidden="true" className="size-4 shrink-0 text-muted-foreground" />
      <CommandPrimitive.Input
        data-slot="command-input"
        className={cn("h-11 w-full bg-transparent text-sm outline-none placeholder:text-muted-foreground", className)}
        {...props}
      />
    </div>
  );
}

export function CommandList({ className, ...props }: ComponentProps<typeof CommandPrimitive.List>) {
  return <CommandPrimitive.List data-slot="command-list" className={cn("max-h-80 overflow-x-hidden overflow-y-auto", className)} {...props} />;
}

export function CommandEmpty(props: ComponentProps<typeof CommandPrimitive.Empty>) {
  return <CommandPrimitive.Empty data-slot="command-empty" className="py-6 text-center text-sm text-muted-foreground" {...props} />;
}

export function CommandGroup({ className, ...props }: ComponentProps<typeof CommandPrimitive.Group>) {
  return (
    <CommandPrimitive.Group
      data-slot="command-group"
      className={cn(
        "overflow-hidden p-1 [&_[cmdk-group-heading]]:px-2 [&_[cmdk-group-heading]]:py-1.5 [&_[cmdk-group-heading]]:text-xs [&_[cmdk-group-heading]]:font-medium [&_[cmdk-group-heading]]:text-muted-foreground",
        className,
      )}
      {...props}
    />
  );
}

// Drawn, not announced: cmdk's own separator is a role the list box may not hold. Shown, as
// cmdk's, only while nothing is typed.
export function CommandSeparator({ className, ...props }: Omit<ComponentProps<"div">, "role">) {
  const searching = useCommandState((state) => state.search !== "");
  if (searching) return null;
  return <div aria-hidden="true" data-slot="command-separator" className={cn("h-px bg-border", className)} {...props} />;
}

export function CommandItem({ className, ...props }: ComponentProps<typeof CommandPrimitive.Item>) {
  return (
    <CommandPrimitive.Item
      data-slot="command-item"
      className={cn(
        "relative flex cursor-default items-center gap-2 rounded-md px-2 py-1.5 text-sm outline-none select-none data-[disabled=true]:pointer-events-none data-[disabled=true]:opacity-50 data-[selected=true]:bg-primary/15 data-[selected=true]:text-primary-text-strong [&_svg]:size-4 [&_svg]:shrink-0",
        className,
      )}
      {...props}
    />
  );
}

export function CommandShortcut({ className, ...props }: ComponentProps<"span">) {
  return <span data-slot="command-shortcut" className={cn("ml-auto text-xs tracking-widest text-muted-foreground", className)} {...props} />;
}
