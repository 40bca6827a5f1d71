import { Loader2 } from "lucide-react";
import type { UpdateProgressDto } from "../../api/types";
import { translate } from "../../i18n/text";
import { cn } from "../cn";
import { formatByteSize } from "./format-byte-size";

function percentOf(progress: UpdateProgressDto): number | null {
  if (progress.totalBytes === null || progress.totalBytes <= 0) return null;
  return Math.min(100, Math.round((progress.downloadedBytes / progress.totalBytes) * 100));
}

export function UpdateProgressNotice({ progress }: { progress: UpdateProgressDto }) {
  if (progress.phase === "failed") {
    return (
      <div aria-live="polite" className="rounded-md border border-destructive/40 bg-destructive/10 px-3 py-2 text-sm text-destructive-text">
        {translate("common.message.updateFailed")}
        {progress.errorCode !== null && ` (${progress.errorCode})`}
        {translate("common.message.pleaseRetry")}
      </div>
    );
  }
  if (progress.phase === "installing") {
    return (
      <div aria-live="polite" className="flex items-center gap-2 rounded-md border border-primary/40 bg-primary/10 px-3 py-2 text-sm text-primary-text-strong">
        <Loader2 aria-hidden="true" className="size-4 animate-spin" />
        {translate("common.message.installingTheAppWillReopenWithTheNewVersionShortly")}
      </div>
    );
  }
  const percent = percentOf(progress);
  const total = progress.totalBytes !== null && progress.totalBytes !== 0 ? ` / ${formatByteSize(progress.totalBytes)}` : "";
  return (
    <div aria-live="polite" className="flex flex-col gap-1.5 text-sm">
      <div className="flex items-center justify-between gap-2">
        <span>{translate("common.message.downloadingUpdate")}</span>
        <span className="tabular-nums text-muted-foreground">
          {formatByteSize(progress.downloadedBytes)}
          {total}
          {percent !== null && ` · ${percent}%`}
        </span>
      </div>
      <div
        role="progressbar"
        aria-label={translate("common.message.updateDownload")}
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={percent ?? undefined}
        className="h-1.5 overflow-hidden rounded-full bg-muted"
      >
        <div className={cn("h-full rounded-full bg-primary", percent === null && "w-1/3 animate-pulse")} style={percent !== null ? { width: `${percent}%` } : undefined} />
      </div>
    </div>
  );
}
