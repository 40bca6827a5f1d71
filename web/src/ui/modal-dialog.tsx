import * as DialogPrimitive from "@radix-ui/react-dialog";
import { inertOthers } from "aria-hidden";
import { useEffect, useRef, useState, type ComponentProps, type ReactNode } from "react";
import { cn } from "./cn";

const FIELDS = "input:not([disabled]), textarea:not([disabled]), select:not([disabled])";

interface ModalDialogProps {
  role?: "dialog" | "alertdialog";
  busy?: boolean;
  // Escape and a press on the backdrop; the caller decides whether leaving is allowed right now.
  onDismiss(): void;
  // False when the dialog holds no `ModalDescription`, so that it names none.
  described?: boolean;
  overlayClassName?: string;
  className?: string;
  children: ReactNode;
}

// One frame for every modal, on Radix's dialog: the focus stays inside, Escape closes it from
// anywhere, the page behind is inert.
// Shown while mounted; its caller mounts it to open it.
export function ModalDialog({ role = "dialog", busy, onDismiss, described = true, overlayClassName, className, children }: ModalDialogProps) {
  // Read while rendering, before a field of the modal can take the focus by itself.
  const [opener] = useState(() => {
    const before = document.activeElement;
    return before instanceof HTMLElement && before !== document.body ? before : null;
  });
  // Radix hides the page behind from assistive technology; inert also takes its controls out of
  // the focus order, so that nothing hidden can be focused. Runs once the focus is inside. Not
  // Radix's own copy of this helper: it counts its marks together with Radix's aria-hidden ones,
  // and whichever is undone first then stays on the page.
  const content = useRef<HTMLDivElement>(null);
  useEffect(() => (content.current ? inertOthers(content.current, document.body) : undefined), []);
  return (
    <DialogPrimitive.Root open onOpenChange={(open) => !open && onDismiss()}>
      <DialogPrimitive.Overlay className={cn("fixed inset-0 z-50 flex items-center justify-center bg-black/65 p-4 backdrop-blur-sm", overlayClassName)}>
        <DialogPrimitive.Content
          ref={content}
          role={role}
          aria-busy={busy}
          {...(described ? {} : { "aria-describedby": undefined })}
          // The first field when there is one, else Radix's first control.
          onOpenAutoFocus={(event) => {
            const field = (event.currentTarget as HTMLElement | null)?.querySelector<HTMLElement>(FIELDS);
            if (!field) return;
            event.preventDefault();
            field.focus();
          }}
          // Back to what opened it, unless the caller has sent the focus somewhere on purpose.
          onCloseAutoFocus={(event) => {
            event.preventDefault();
            const now = document.activeElement;
            const lost = now === null || now === document.body || !now.isConnected;
            if (lost && opener?.isConnected && !opener.matches(":disabled")) opener.focus();
          }}
          // The views' own Escape (back to the list) must not see the one that closed this.
          onEscapeKeyDown={(event) => event.stopPropagation()}
          className={cn("flex w-full flex-col gap-3 rounded-xl border border-border bg-popover p-5 text-popover-foreground shadow-lg outline-none", className)}
        >
          {children}
        </DialogPrimitive.Content>
      </DialogPrimitive.Overlay>
    </DialogPrimitive.Root>
  );
}

// The dialog's name: a level-2 heading unless `asChild` gives another element.
export function ModalTitle(props: ComponentProps<typeof DialogPrimitive.Title>) {
  return <DialogPrimitive.Title {...props} />;
}

export function ModalDescription(props: ComponentProps<typeof DialogPrimitive.Description>) {
  return <DialogPrimitive.Description {...props} />;
}
