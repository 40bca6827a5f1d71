import { useQueries } from "@tanstack/react-query";
import { useCallback } from "react";
import { prDiffQuery, type PrPlace } from "../../data/pr-detail-queries";
import { diffLineCounts, type LineCounts } from "./diff-rows";
import type { ChangedFileDto, FileDiffDto } from "../../api/review-types";

// The service's change lists carry no line counts, so the back end sends 0 for both. A
// file's counts are known once its diff has been read; until then none are shown rather
// than a "+0 -0" that would pass for an unchanged file.
export function knownLineCounts(files: readonly ChangedFileDto[], diffs: readonly (FileDiffDto | undefined)[]): Map<string, LineCounts> {
  const known = new Map<string, LineCounts>();
  files.forEach((file, index) => {
    const diff = diffs[index];
    if (diff) known.set(file.path, diffLineCounts(diff));
    else if (file.addedLines > 0 || file.deletedLines > 0) known.set(file.path, { added: file.addedLines, deleted: file.deletedLines });
  });
  return known;
}

// Watches the stored diff of every file without fetching any: only the chosen file's is read.
export function useLineCounts(place: PrPlace, iterationId: number | undefined, files: readonly ChangedFileDto[]) {
  const combine = useCallback(
    (results: readonly { data: FileDiffDto | undefined }[]) => knownLineCounts(files, results.map((result) => result.data)),
    [files],
  );
  return useQueries({
    queries: files.map((file) => ({ ...prDiffQuery(place, iterationId, file.path), enabled: false })),
    combine,
  });
}
