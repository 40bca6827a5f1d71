import { useRef, type ReactNode } from "react";
import { cn } from "./cn";
import { useModalFocus } from "./use-modal-focus";

interface ModalDialogProps {
  role?: "dialog" | "alertdialog";
  labelledBy: string;
  describedBy?: string;
  busy?: boolean;
  // Escape and a press on the backdrop; the caller decides whether leaving is allowed right now.
  onDismiss(): void;
  className?: string;
  children: ReactNode;
}

// One frame for every modal: the backdrop, the labelled panel and the ways out.
export function ModalDialog({ role = "dialog", labelledBy, describedBy, busy, onDismiss, className, children }: ModalDialogProps) {
  const panel = useRef<HTMLDivElement>(null);
  useModalFocus(panel);
  return (
    // eslint-disable-next-line jsx-a11y/no-static-element-interactions -- a press on the backdrop closes the dialog; Escape closes it from the keyboard
    <div className="fixed inset-0 z-50 flex items-center justify-center bg-black/65 p-4 backdrop-blur-sm" onMouseDown={(event) => event.target === event.currentTarget && onDismiss()}>
      <div
        ref={panel}
        role={role}
        aria-modal="true"
        aria-labelledby={labelledBy}
        aria-describedby={describedBy}
        aria-busy={busy}
        onKeyDown={(event) => {
          if (event.key !== "Escape") return;
          event.stopPropagation();
          onDismiss();
        }}
        className={cn("flex w-full flex-col gap-3 rounded-xl border border-border bg-popover p-5 text-popover-foreground shadow-lg", className)}
      >
        {children}
      </div>
    </div>
  );
}
