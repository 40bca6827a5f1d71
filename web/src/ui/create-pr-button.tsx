import { Plus } from "lucide-react";
import { useCurrentRepositoryScope } from "../data/use-current-scope";
import { translate } from "../i18n/text";
import { useNavigationStore, type PrCreationOrigin } from "../stores/navigation-store";
import { Button } from "./button";

export function CreatePrButton({ origin, repoId = null, disabled = false }: { origin: PrCreationOrigin; repoId?: string | null; disabled?: boolean }) {
  const scope = useCurrentRepositoryScope();
  return (
    <span className="inline-flex items-center gap-2">
      <Button
        variant="outline"
        size="sm"
        disabled={scope === null || disabled}
        onClick={() => scope && useNavigationStore.getState().openPrCreation(origin, scope, repoId)}
      >
        <Plus className="size-4" aria-hidden />
        {translate("pr.create")}
      </Button>
      {scope === null && <span className="text-xs text-muted-foreground">{translate("pr.create.unavailable")}</span>}
    </span>
  );
}

export function PrCreationRefreshNotice() {
  const shown = useNavigationStore((s) => s.prCreationRefreshWarning);
  if (!shown) return null;
  return (
    <div role="status" className="fixed bottom-4 right-4 z-40 flex max-w-sm items-start gap-3 rounded-lg border bg-card p-3 text-sm shadow-lg">
      <span className="flex-1">{translate("pr.create.refreshWarning")}</span>
      <Button variant="outline" size="sm" onClick={() => useNavigationStore.setState({ prCreationRefreshWarning: false })}>
        {translate("pr.create.close")}
      </Button>
    </div>
  );
}
