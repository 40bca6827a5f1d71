import { KeyRound, X } from "lucide-react";
import { useState } from "react";
import { useLocale } from "../i18n/locale-store";
import { translate } from "../i18n/text";
import { Button } from "../ui/button";

// Said once per sign-in: the settings view keeps the same words for whoever looks later.
export function SessionOnlyNotice({ sessionOnly }: { sessionOnly: boolean }) {
  useLocale();
  const [dismissed, setDismissed] = useState(false);
  if (!sessionOnly || dismissed) return null;
  return (
    <div
      role="status"
      data-testid="session-only-notice"
      className="flex shrink-0 items-center justify-center gap-2 border-b border-border bg-muted px-4 py-1.5 text-xs font-medium text-info-foreground"
    >
      <KeyRound aria-hidden="true" className="size-3.5" />
      <span>{translate("signin.sessionOnly")}</span>
      <Button variant="ghost" size="sm" className="h-6 px-1.5" aria-label={translate("signin.sessionOnlyDismiss")} onClick={() => setDismissed(true)}>
        <X aria-hidden="true" className="size-3.5" />
      </Button>
    </div>
  );
}
