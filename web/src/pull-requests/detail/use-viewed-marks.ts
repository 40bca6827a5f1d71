import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { ApiClient } from "../../api/client";
import { errorText } from "../../api/command-error";
import { lazyText, type LazyText } from "../../i18n/text";
import { prReviewProgressQuery, type PrPlace } from "../../data/pr-detail-queries";
import type { ReviewProgressDto } from "../../api/review-types";
import { useOnScreenContext } from "../../ui/on-screen";

export function useViewedMarks(place: PrPlace, iterationId: number | undefined, onAnnounce: (text: LazyText) => void) {
  const client = useQueryClient();
  const progressQuery = prReviewProgressQuery(place, iterationId);
  const progress = useQuery(progressQuery);
  const [viewed, setViewed] = useState<readonly string[]>([]);
  const [saveError, setSaveError] = useState<string | null>(null);
  const saving = useRef(false);
  const onScreen = useOnScreenContext();

  const loaded = progress.data?.viewedPaths;
  useEffect(() => setViewed(loaded ?? []), [iterationId, loaded]);

  const toggle = async (path: string | null) => {
    if (path === null || iterationId === undefined || saving.current) return;
    saving.current = true;
    const before = viewed;
    const marking = !before.includes(path);
    const next = marking ? [...before, path] : before.filter((p) => p !== path);
    setViewed(next);
    onAnnounce(lazyText("common.message.markedValueAsValue", { p0: path, p1: lazyText(marking ? "common.message.completed" : "common.message.notReviewed") }));
    const stillCurrent = onScreen.capture();
    try {
      const saved = (await ApiClient.setPrReviewProgress(place.org, place.project, place.repoId, place.prId, iterationId, next)) as ReviewProgressDto;
      client.setQueryData(progressQuery.queryKey, saved);
      if (!stillCurrent()) return;
      setSaveError(null);
      setViewed(saved.viewedPaths);
      if (!saved.persisted) onAnnounce(lazyText("common.message.reviewProgressIsSavedOnlyForThisAppSession"));
    } catch (reason) {
      if (!stillCurrent()) return;
      setViewed(before);
      setSaveError(errorText(reason));
    } finally {
      saving.current = false;
    }
  };

  return { viewed: new Set(viewed), toggle, saveError, notPersisted: progress.data?.persisted === false };
}
