import { useState } from "react";
import { translate } from "../i18n/text";
import { cn } from "../ui/cn";
import { Skeleton } from "../ui/skeleton";
import { useCacheStatus } from "./use-cache-status";

// Says what the cache really does; a card that always read "on" would be wrong whenever it is not.
function cacheState(data: { enabled: boolean; degraded: boolean }) {
  if (data.degraded) {
    return { dot: "bg-warning-tint", pulse: false, text: "common.message.cacheIsUnavailableCacheUnavailableFetchingDirectlyFromTheServer" };
  }
  if (data.enabled) return { dot: "bg-success-tint", pulse: true, text: "common.message.localCacheEnabled" };
  return { dot: "bg-faint", pulse: false, text: "common.message.cacheIsDisabledDataIsAlwaysFetchedRemotelyWithoutCreatingADatabase" };
}

// The pulse says the cache has just come on: it runs a few times and then leaves, since with
// compositing off every frame of it is painted in software, all day long on a tray program's
// window. The cache coming on again after a change of state plays it anew.
function CachePulse() {
  const [ended, setEnded] = useState(false);
  if (ended) return null;
  return (
    <span
      data-testid="cache-pulse"
      onAnimationEnd={() => setEnded(true)}
      className="absolute inline-flex size-full rounded-full bg-success-pulse opacity-75 motion-safe:animate-cache-pulse"
    />
  );
}

export function CacheCard() {
  const status = useCacheStatus();
  const state = status.data ? cacheState(status.data) : null;
  return (
    <div data-testid="cache-card" className="rounded-xl border border-card-border bg-surface/60 p-3 text-xs @max-[13rem]:px-2">
      {/* One line also in the narrowest sidebar: the badge never takes a line of its own. */}
      <div className="flex items-center gap-x-1.5 font-semibold @max-[13rem]:gap-x-1">
        <span className="relative flex size-2">
          {state?.pulse && <CachePulse />}
          <span className={cn("relative inline-flex size-2 rounded-full", state?.dot ?? "bg-input")} />
        </span>
        <span className="min-w-0 truncate">SQLite Cache</span>
        <span className="ml-auto shrink-0 whitespace-nowrap font-mono text-[10px] tracking-tight text-subtle-foreground">AES-256</span>
      </div>
      {state ? (
        <p className="mt-1.5 text-muted-foreground">{translate(state.text)}</p>
      ) : (
        status.isPending && <Skeleton className="mt-2 h-3 w-32" />
      )}
    </div>
  );
}
