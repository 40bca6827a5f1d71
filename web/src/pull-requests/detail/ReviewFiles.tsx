import { useQuery } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { errorText } from "../../api/command-error";
import { translate, type LazyText } from "../../i18n/text";
import { Skeleton } from "../../ui/skeleton";
import { prDiffQuery, prFilesQuery, type PrPlace } from "../../data/pr-detail-queries";
import { DiffViewer } from "./DiffViewer";
import { FileTree } from "./FileTree";
import { useLineCounts } from "./line-counts";
import { useDetailKeyboard } from "./use-detail-keyboard";
import type { ChangedFileDto } from "../../api/review-types";
import { useViewedMarks } from "./use-viewed-marks";

export interface ReviewFilesProps {
  place: PrPlace;
  onBack: () => void;
  onApproveShortcut: () => void;
  onAnnounce: (text: LazyText) => void;
  announceLater: (text: LazyText) => void;
}

const NO_FILES: ChangedFileDto[] = [];

function Bars({ count, label, className }: { count: number; label: string; className: string }) {
  return (
    <div role="status" aria-label={label} className="flex flex-col gap-1.5">
      {Array.from({ length: count }, (_, bar) => (
        <Skeleton key={bar} className={className} />
      ))}
    </div>
  );
}

export function ReviewFiles({ place, onBack, onApproveShortcut, onAnnounce, announceLater }: ReviewFilesProps) {
  const filesQuery = useQuery(prFilesQuery(place));
  const files = filesQuery.data?.files ?? NO_FILES;
  const iterationId = filesQuery.data?.iterationId;
  const [selectedPath, setSelectedPath] = useState<string | null>(null);
  const [activeHunk, setActiveHunk] = useState(0);
  const marks = useViewedMarks(place, iterationId, onAnnounce);
  const lineCounts = useLineCounts(place, iterationId, files);

  const fileList = filesQuery.data?.files;
  useEffect(() => {
    const list = fileList ?? [];
    setSelectedPath((path) => (path !== null && list.some((file) => file.path === path) ? path : (list[0]?.path ?? null)));
    setActiveHunk(0);
  }, [fileList, iterationId]);

  const diffQuery = useQuery(prDiffQuery(place, iterationId, selectedPath));
  const diff = diffQuery.data;
  const diffPath = diff?.path;
  useEffect(() => setActiveHunk(0), [diffPath]);

  useDetailKeyboard({
    files,
    selectedPath,
    hunkCount: diff?.hunks.length ?? 0,
    activeHunk,
    onBack,
    onApproveShortcut,
    selectPath: setSelectedPath,
    setActiveHunk,
    toggleViewed: () => void marks.toggle(selectedPath),
    announceLater,
  });

  const heading = `${translate("common.message.changedFilesVariant2")}${files.length}${translate("common.message.reviewed")} ${marks.viewed.size} / ${files.length}`;
  return (
    <div className="grid gap-4 md:grid-cols-[minmax(0,18rem)_minmax(0,1fr)]">
      <section aria-labelledby="pr-files-heading" className="flex min-w-0 flex-col gap-2">
        <h2 id="pr-files-heading" className="text-sm font-semibold">
          {heading}
        </h2>
        {filesQuery.isPending && filesQuery.fetchStatus !== "idle" ? (
          <Bars count={5} label={translate("common.message.loadingChangedFiles")} className="h-5 w-full" />
        ) : filesQuery.isSuccess && files.length === 0 ? (
          <p className="text-sm text-subtle-foreground">{translate("common.message.noChangedFiles")}</p>
        ) : (
          <FileTree files={files} selectedPath={selectedPath} viewed={marks.viewed} lineCounts={lineCounts} onSelect={setSelectedPath} />
        )}
        {filesQuery.isError && (
          <p role="alert" className="text-xs text-destructive-text">
            {errorText(filesQuery.error)}
          </p>
        )}
        {marks.notPersisted && (
          <p className="text-xs text-warning-text">{translate("common.message.withCacheDisabledViewedProgressIsKeptOnlyForThisSession")}</p>
        )}
        {marks.saveError !== null && (
          <p role="alert" className="text-xs text-destructive-text">
            {marks.saveError}
          </p>
        )}
      </section>
      <section aria-labelledby="pr-diff-heading" className="flex min-w-0 flex-col gap-2">
        <h2 id="pr-diff-heading" className="text-sm font-semibold">
          {translate("common.message.changes")}
        </h2>
        {selectedPath !== null && diffQuery.isPending && diffQuery.fetchStatus !== "idle" ? (
          <Bars count={8} label={translate("common.message.loadingDiff")} className="h-4 w-full" />
        ) : diff && selectedPath !== null ? (
          diff.hunks.length === 0 ? (
            <p className="text-sm text-subtle-foreground">{translate("common.message.noDisplayableChangesInThisFile")}</p>
          ) : (
            <DiffViewer diff={diff} activeHunk={activeHunk} />
          )
        ) : (
          <p className="text-sm text-subtle-foreground">{translate("common.message.chooseAFileToViewChanges")}</p>
        )}
      </section>
    </div>
  );
}
