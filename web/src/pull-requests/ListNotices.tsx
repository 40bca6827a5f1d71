import type { RefObject } from "react";
import { translate } from "../i18n/text";
import { useNavigationStore } from "../stores/navigation-store";
import { Button } from "../ui/button";
import type { RefreshBanner } from "./use-refresh-all-lists";

// While the lists are narrowed to one repository: which one, and the way back to all of them.
export function RepositoryFilterGroup({ name, groupRef }: { name: string; groupRef: RefObject<HTMLDivElement | null> }) {
  return (
    <div
      ref={groupRef}
      role="group"
      tabIndex={-1}
      aria-label={translate("repository.filter", { name })}
      className="flex items-center gap-3 rounded-lg border border-border/80 px-3 py-2 text-sm outline-none"
    >
      <span className="min-w-0 flex-1 truncate">{translate("repository.filter", { name })}</span>
      <Button variant="outline" size="sm" onClick={() => useNavigationStore.getState().clearRepositoryFilter()}>
        {translate("repository.clearFilter")}
      </Button>
    </div>
  );
}

// A refresh that failed, or a completion whose lists could not be read again, with a reload.
export function RefreshBannerLine({ banner, onReload }: { banner: NonNullable<RefreshBanner>; onReload: () => void }) {
  return (
    <div
      role="alert"
      className="mt-3 flex items-center gap-3 rounded-lg border border-warning-tint/35 bg-warning-tint/10 px-3 py-2 text-sm text-warning-soft-foreground"
    >
      <span className="min-w-0 flex-1">
        {banner.kind === "failure" ? translate("common.message.couldNotRefreshPrsValue", { p0: banner.error.message }) : translate(banner.key)}
      </span>
      <Button variant="outline" size="sm" onClick={onReload}>
        {translate("common.message.reloadList")}
      </Button>
    </div>
  );
}
