import { useEffect, useRef, useState } from "react";
import { lazyText, translate, type LazyText } from "../../i18n/text";
import { Button } from "../../ui/button";
import { cn } from "../../ui/cn";
import { codePointLength, TEXT_LIMIT } from "./review-labels";

export interface CommentBoxProps {
  contextKey: string;
  currentContextKey: () => string;
  pending: boolean;
  errorText: string | null;
  onSubmit: (content: string) => Promise<void>;
  onAnnounce: (text: LazyText) => void;
}

// A plain box for a new top-level comment; the same props serve a richer composer.
export function CommentBox({ contextKey, currentContextKey, pending, errorText, onSubmit, onAnnounce }: CommentBoxProps) {
  const [draft, setDraft] = useState("");
  const sending = useRef(false);
  useEffect(() => {
    setDraft("");
    sending.current = false;
  }, [contextKey]);

  const trimmed = draft.trim();
  const length = codePointLength(trimmed);

  const send = async () => {
    if (sending.current || pending || trimmed === "") return;
    if (length > TEXT_LIMIT) return onAnnounce(lazyText("common.message.commentsCanContainUpTo4000Characters"));
    sending.current = true;
    const sentFor = contextKey;
    try {
      await onSubmit(trimmed);
      if (currentContextKey() !== sentFor) return;
      setDraft("");
      onAnnounce(lazyText("common.message.commentPosted"));
    } catch {
      if (currentContextKey() !== sentFor) return;
      onAnnounce(lazyText("common.message.couldNotPostTheCommentYourDraftIsPreserved"));
    } finally {
      sending.current = false;
    }
  };

  return (
    <div className="flex flex-col gap-1.5">
      <label htmlFor="pr-comment" className="text-sm font-semibold">
        {translate("common.message.comment")}
      </label>
      <textarea
        id="pr-comment"
        value={draft}
        rows={3}
        aria-keyshortcuts="Control+Enter Meta+Enter"
        onChange={(event) => setDraft(event.target.value)}
        onKeyDown={(event) => {
          if (event.nativeEvent.isComposing || event.key !== "Enter" || !(event.ctrlKey || event.metaKey) || event.altKey) return;
          event.preventDefault();
          event.stopPropagation();
          if (!event.repeat) void send();
        }}
        className="w-full rounded-md border border-input bg-background px-2 py-1.5 text-sm outline-none focus-visible:ring-2 focus-visible:ring-ring"
      />
      <div className="flex items-center gap-2">
        {errorText !== null && (
          <p role="alert" className="text-xs text-destructive-text">
            {errorText}
          </p>
        )}
        <span className={cn("ml-auto text-xs text-subtle-foreground", length > TEXT_LIMIT && "text-destructive-text")}>{`${length}/${TEXT_LIMIT}`}</span>
        <Button size="sm" disabled={pending || trimmed === "" || length > TEXT_LIMIT} onClick={() => void send()}>
          {translate("common.message.send")}
        </Button>
      </div>
    </div>
  );
}
