import { Send } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { isOutcomeUnknown } from "../../api/command-error";
import { lazyText, translate, type LazyText } from "../../i18n/text";
import { Button } from "../../ui/button";
import { cn } from "../../ui/cn";
import { useOnScreenContext } from "../../ui/on-screen";
import { WriteFailure } from "../../ui/write-failure";
import { PresetManager } from "./PresetManager";
import { PresetTextArea } from "./PresetTextArea";
import { codePointLength, TEXT_LIMIT } from "./review-labels";
import { useCommentPresets } from "../../data/use-comment-presets";

export interface CommentBoxProps {
  contextKey: string;
  pending: boolean;
  // The last post's failure, or null.
  error: unknown;
  onReload: () => void;
  onSubmit: (content: string) => Promise<void>;
  onAnnounce: (text: LazyText) => void;
}

// The box for a new top-level comment, with the quick comment presets.
export function CommentBox({ contextKey, pending, error, onReload, onSubmit, onAnnounce }: CommentBoxProps) {
  const [draft, setDraft] = useState("");
  const [managing, setManaging] = useState(false);
  const sending = useRef(false);
  const presets = useCommentPresets();
  const onScreen = useOnScreenContext();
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
    const stillCurrent = onScreen.capture();
    try {
      await onSubmit(trimmed);
      if (!stillCurrent()) return;
      setDraft("");
      onAnnounce(lazyText("common.message.commentPosted"));
    } catch (error) {
      if (!stillCurrent()) return;
      onAnnounce(lazyText(isOutcomeUnknown(error) ? "errors.WRITE_OUTCOME_UNKNOWN" : "common.message.couldNotPostTheCommentYourDraftIsPreserved"));
    } finally {
      sending.current = false;
    }
  };

  return (
    <div className="flex flex-col gap-1.5">
      <PresetTextArea
        combobox
        key={contextKey}
        id="pr-comment"
        label={translate("common.message.comment")}
        value={draft}
        onChange={setDraft}
        presets={presets.presets}
        loading={presets.loading}
        placeholder={translate("common.message.writeACommentOrTypeToFindPresets")}
        describedBy="pr-comment-help"
        onSend={() => void send()}
        onAnnounce={onAnnounce}
        headerExtra={
          <Button variant="ghost" size="sm" aria-expanded={managing} onClick={() => setManaging(!managing)}>
            {translate("common.message.quickComments")}
          </Button>
        }
      />
      {managing && <PresetManager presets={presets} onClose={() => setManaging(false)} />}
      <div className="flex items-start gap-2">
        <div className="flex min-w-0 flex-col gap-0.5">
          {error !== null && <WriteFailure error={error} reloadLabel={translate("common.message.refreshComments")} onReload={onReload} />}
          {!presets.persisted && <p className="text-xs text-warning-text">{translate("common.message.customPresetsAreKeptOnlyForThisSession")}</p>}
          <p id="pr-comment-help" className="text-xs text-subtle-foreground">
            {translate("common.message.presetsCtrlCmdEnterSend")}
          </p>
        </div>
        <span className={cn("ml-auto text-xs text-subtle-foreground", length > TEXT_LIMIT && "text-destructive-text")}>{`${length}/${TEXT_LIMIT}`}</span>
        <Button size="sm" disabled={pending || trimmed === "" || length > TEXT_LIMIT} onClick={() => void send()}>
          <Send aria-hidden="true" className="size-3.5" />
          {translate("common.message.send")}
        </Button>
      </div>
    </div>
  );
}
