import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useRef } from "react";
import { ApiClient } from "../../api/client";
import { QueryKeys } from "../../data/query-keys";
import type { PrPlace } from "../../data/pr-detail-queries";
import { invalidateAfterReviewWrite } from "./invalidate-after-write";
import { VOTES } from "./review-labels";
import type { VoteWord } from "../../api/review-types";

export function useVote(place: PrPlace, myVote: number, onApproved: () => Promise<void>) {
  const client = useQueryClient();
  const inFlight = useRef(false);
  const mutation = useMutation({
    mutationFn: (vote: VoteWord) => ApiClient.votePullRequest(place.org, place.repoId, place.prId, vote),
  });

  const vote = async (word: VoteWord) => {
    if (inFlight.current || mutation.isPending) return;
    if (VOTES.find((row) => row.word === word)?.code === myVote) return;
    inFlight.current = true;
    try {
      await mutation.mutateAsync(word);
      await invalidateAfterReviewWrite(client, QueryKeys.prDetail(place.org, place.repoId, place.prId));
      if (word === "approved") await onApproved();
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
  };
}
