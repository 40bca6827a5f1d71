import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useEffect, useRef } from "react";
import { ApiClient } from "../../api/client";
import { QueryKeys } from "../../data/query-keys";
import type { PrPlace } from "../../data/pr-detail-queries";
import { invalidateAfterReviewWrite } from "./invalidate-after-write";
import { VOTES } from "./review-labels";
import type { VoteWord } from "../../api/review-types";
import type { OnScreen } from "../../ui/on-screen";

export function useVote(place: PrPlace, onScreen: OnScreen, myVote: number, onApproved: () => Promise<void>) {
  const client = useQueryClient();
  const inFlight = useRef(false);
  const mutation = useMutation({
    mutationFn: (vote: VoteWord) => ApiClient.votePullRequest(place.org, place.repoId, place.prId, vote),
  });
  // A failure shown belongs to the pull request it was sent for.
  const reset = mutation.reset;
  useEffect(() => reset(), [onScreen.key, reset]);

  const vote = async (word: VoteWord) => {
    if (inFlight.current || mutation.isPending) return;
    if (VOTES.find((row) => row.word === word)?.code === myVote) return;
    inFlight.current = true;
    const stillCurrent = onScreen.capture();
    try {
      await mutation.mutateAsync(word);
      await invalidateAfterReviewWrite(client, QueryKeys.prDetail(place.org, place.repoId, place.prId));
      if (word === "approved" && stillCurrent()) await onApproved();
    } catch {
      // The failure is shown from the mutation's state.
    } finally {
      inFlight.current = false;
    }
  };

  return {
    vote,
    busy: () => inFlight.current || mutation.isPending,
    pending: mutation.isPending,
    pendingVote: mutation.isPending ? (mutation.variables ?? null) : null,
    error: mutation.error,
    // After an unanswered vote the detail, read again, shows whether it counted.
    reload: () => {
      mutation.reset();
      void client.invalidateQueries({ queryKey: QueryKeys.prDetail(place.org, place.repoId, place.prId) });
    },
  };
}
