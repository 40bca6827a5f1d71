import type { BuildDto, PersonalizationDto, PrCountPayload, PrRef, UpdateProgressDto } from "../api/types";
import { listen, type Unsubscribe } from "../lib/bridge";

export function onPersonalizationChanged(handler: (payload: PersonalizationDto) => void): Promise<Unsubscribe> {
  return listen("personalization-changed", (payload) => handler(payload as PersonalizationDto));
}

export function onBuildStatusChanged(handler: (payload: BuildDto) => void): Promise<Unsubscribe> {
  return listen("build-status-changed", (payload) => handler(payload as BuildDto));
}

export function onPrCountChanged(handler: (count: number) => void): Promise<Unsubscribe> {
  return listen("pr-count-changed", (payload) => handler((payload as PrCountPayload).count));
}

export function onOpenPullRequest(handler: (payload: PrRef) => void): Promise<Unsubscribe> {
  return listen("open-pull-request", (payload) => handler(payload as PrRef));
}

export function onUpdateProgress(handler: (payload: UpdateProgressDto) => void): Promise<Unsubscribe> {
  return listen("update-progress", (payload) => handler(payload as UpdateProgressDto));
}

// For effects: subscribes now and unsubscribes on cleanup, also when the subscription settles
// after the cleanup ran. A failed subscription is left alone; polling covers for it.
export function subscribeWhileMounted(subscribe: () => Promise<Unsubscribe>): () => void {
  let stopped = false;
  let unsubscribe: Unsubscribe | null = null;
  subscribe().then(
    (stop) => {
      if (stopped) stop();
      else unsubscribe = stop;
    },
    () => {},
  );
  return () => {
    stopped = true;
    unsubscribe?.();
  };
}
