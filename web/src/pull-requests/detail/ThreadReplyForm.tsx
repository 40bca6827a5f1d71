import { useMutation } from "@tanstack/react-query";
import { useRef, useState } from "react";
import { ApiClient } from "../../api/client";
import { lazyText, translate, type LazyText } from "../../i18n/text";
import { Button } from "../../ui/button";
import { cn } from "../../ui/cn";
import { useOnScreenContext } from "../../ui/on-screen";
import { WriteFailure } from "../../ui/write-failure";
import { PresetTextArea } from "./PresetTextArea";
import { codePointLength, TEXT_LIMIT } from "./review-labels";
import { useCommentPresets } from "../../data/use-comment-presets";
import type { PrThreadDto } from "../../api/review-types";

export interface ThreadReplyFormProps {
  place: { org: string; repoId: string; prId: number };
  thread: PrThreadDto;
  contextKey: string;
  onStaleContext: (contextKey: string) => void;
  onReload: () => void;
  onPosted: () => void;
  onClose: () => void;
  onAnnounce: (text: LazyText) => void;
}

export function ThreadReplyForm({ place, thread, contextKey, onStaleContext, onReload, onPosted, onClose, onAnnounce }: ThreadReplyFormProps) {
  const [draft, setDraft] = useState("");
  const sending = useRef(false);
  const presets = useCommentPresets();
  const onScreen = useOnScreenContext();
  const mutation = useMutation({
    mutationFn: (content: string) => ApiClient.replyPrThread(place.org, place.repoId, place.prId, thread.id, thread.rootCommentId, content),
  });

  const trimmed = draft.trim();
  const length = codePointLength(trimmed);
  const refused = trimmed === "" || length > TEXT_LIMIT;

  const send = async () => {
    if (refused || sending.current || mutation.isPending) return;
    sending.current = true;
    const sentFor = contextKey;
    const stillCurrent = onScreen.capture();
    try {
      await mutation.mutateAsync(trimmed);
      if (!stillCurrent()) return onStaleContext(sentFor);
      setDraft("");
      onAnnounce(lazyText("common.message.replyPosted"));
      onClose();
      onPosted();
    } catch {
      if (!stillCurrent()) return onStaleContext(sentFor);
      onAnnounce(lazyText("common.message.couldNotPostTheReplyYourDraftIsPreserved"));
    } finally {
      sending.current = false;
    }
  };

  const id = `thread-reply-${thread.id}`;
  return (
    <div className="flex flex-col gap-1.5">
      <PresetTextArea
        id={id}
        label={translate("common.message.reply")}
        labelClassName="text-xs font-medium"
        value={draft}
        onChange={setDraft}
        presets={presets.presets}
        loading={presets.loading}
        placeholder={translate("common.message.writeAReply")}
        autoFocus
        onSend={() => void send()}
        onEscape={onClose}
        onAnnounce={onAnnounce}
      />
      {mutation.isError && (
        <WriteFailure
          error={mutation.error}
          reloadLabel={translate("common.message.refreshComments")}
          onReload={() => {
            mutation.reset();
            onReload();
          }}
        />
      )}
      <div className="flex items-center gap-2">
        <span className={cn("text-xs text-subtle-foreground", length > TEXT_LIMIT && "text-destructive-text")}>{`${length}/${TEXT_LIMIT}`}</span>
        <Button variant="ghost" size="sm" className="ml-auto" onClick={onClose}>
          {translate("common.message.cancel")}
        </Button>
        <Button size="sm" disabled={refused || mutation.isPending} onClick={() => void send()}>
          {translate("common.message.sendReply")}
        </Button>
      </div>
    </div>
  );
}
