import { translate } from "../i18n/text";
import { mergeClassNames } from "../ui/cn";
import { Skeleton } from "../ui/skeleton";
import { useCacheStatus } from "./use-cache-status";

// Says what the cache really does; a card that always read "on" would be wrong whenever it is not.
function cacheState(data: { enabled: boolean; degraded: boolean }) {
  if (data.degraded) {
    return { dot: "bg-amber-500", pulse: false, text: "common.message.cacheIsUnavailableCacheUnavailableFetchingDirectlyFromTheServer" };
  }
  if (data.enabled) return { dot: "bg-emerald-500", pulse: true, text: "common.message.localCacheEnabled" };
  return { dot: "bg-neutral-400", pulse: false, text: "common.message.cacheIsDisabledDataIsAlwaysFetchedRemotelyWithoutCreatingADatabase" };
}

export function CacheCard() {
  const status = useCacheStatus();
  const state = status.data ? cacheState(status.data) : null;
  return (
    <div className="rounded-xl border border-neutral-200/80 bg-white/60 p-3 text-xs dark:border-neutral-800/90 dark:bg-[#131722]/60">
      <div className="flex items-center gap-2 font-semibold">
        <span className="relative flex size-2">
          {state?.pulse && <span className="absolute inline-flex size-full rounded-full bg-emerald-400 opacity-75 motion-safe:animate-ping" />}
          <span className={mergeClassNames("relative inline-flex size-2 rounded-full", state?.dot ?? "bg-neutral-300 dark:bg-neutral-700")} />
        </span>
        <span>SQLite Cache</span>
        <span className="ml-auto font-mono text-[10px] text-neutral-500">AES-256</span>
      </div>
      {state ? (
        <p className="mt-1.5 text-neutral-600 dark:text-neutral-400">{translate(state.text)}</p>
      ) : (
        status.isPending && <Skeleton className="mt-2 h-3 w-32" />
      )}
    </div>
  );
}
