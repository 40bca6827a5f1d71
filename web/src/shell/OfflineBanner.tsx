import { useQuery } from "@tanstack/react-query";
import { TriangleAlert } from "lucide-react";
import { useEffect, useState } from "react";
import { useLocale } from "../i18n/locale-store";
import { translate } from "../i18n/text";
import { accountQuery } from "../data/account-queries";
import { useCacheStatus, useCacheStatusFollowsAnswers } from "./use-cache-status";

export function OfflineBanner() {
  useLocale();
  const status = useCacheStatus();
  useCacheStatusFollowsAnswers();
  const account = useQuery(accountQuery);
  const [offline, setOffline] = useState(() => typeof navigator !== "undefined" && navigator.onLine === false);

  useEffect(() => {
    const goOnline = () => setOffline(false);
    const goOffline = () => setOffline(true);
    window.addEventListener("online", goOnline);
    window.addEventListener("offline", goOffline);
    return () => {
      window.removeEventListener("online", goOnline);
      window.removeEventListener("offline", goOffline);
    };
  }, []);

  if (!status.data?.stale && !offline && !account.data?.offline) return null;
  return (
    <div
      role="status"
      aria-live="polite"
      className="flex shrink-0 items-center justify-center gap-2 bg-warning-banner px-4 py-1.5 text-xs font-medium text-warning-banner-foreground"
    >
      <TriangleAlert aria-hidden="true" className="size-3.5" />
      {translate("common.message.youAreOfflineCachedDataMayNotBeUpToDate")}
    </div>
  );
}
