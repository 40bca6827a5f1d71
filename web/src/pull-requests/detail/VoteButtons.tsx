import { useEffect, useRef, useState } from "react";
import { translate } from "../../i18n/text";
import { Button } from "../../ui/button";
import { cn } from "../../ui/cn";
import { VOTES } from "./review-labels";
import type { VoteWord } from "../../api/review-types";

const APPROVE_ANIMATION_MS = 600;

export function approveKeyHint(): string {
  return /mac|iphone|ipad/i.test(navigator.platform) ? "⌘⏎" : "Ctrl+⏎";
}

export interface VoteButtonsProps {
  currentVote: number;
  onVote: (vote: VoteWord) => void;
  pending: boolean;
  pendingVote: VoteWord | null;
}

export function VoteButtons({ currentVote, onVote, pending, pendingVote }: VoteButtonsProps) {
  const [rippling, setRippling] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => void (timer.current !== null && clearTimeout(timer.current)), []);

  return (
    <div role="group" aria-label={translate("common.message.vote")} className="flex flex-wrap gap-1.5">
      {VOTES.map((vote) => {
        const current = vote.code === currentVote;
        const text = translate(current ? vote.cast : vote.label);
        const approve = vote.word === "approved";
        return (
          <Button
            key={vote.word}
            size="sm"
            variant={vote.variant}
            aria-label={text}
            aria-pressed={current}
            disabled={current || pending}
            data-pending={pendingVote === vote.word ? "true" : undefined}
            aria-keyshortcuts={approve ? "Meta+Enter Control+Enter" : undefined}
            data-approve-button={approve ? "" : undefined}
            className={cn("h-7 px-2.5", approve && "font-bold shadow-md", approve && (rippling || pendingVote === "approved") && "animate-approve")}
            onClick={() => {
              if (approve && !current) {
                setRippling(true);
                if (timer.current !== null) clearTimeout(timer.current);
                timer.current = setTimeout(() => setRippling(false), APPROVE_ANIMATION_MS);
              }
              onVote(vote.word);
            }}
          >
            {text}
            {approve && (
              <kbd aria-hidden="true" className="rounded border border-current/40 px-1 text-[10px] font-normal">
                {approveKeyHint()}
              </kbd>
            )}
          </Button>
        );
      })}
    </div>
  );
}
