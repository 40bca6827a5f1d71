import { Send } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { toCommandError, WRITE_OUTCOME_UNKNOWN } from "../../api/command-error";
import { lazyText, translate, type LazyText } from "../../i18n/text";
import { Button } from "../../ui/button";
import { cn } from "../../ui/cn";
import { PresetManager } from "./PresetManager";
import { PresetTextArea } from "./PresetTextArea";
import { codePointLength, TEXT_LIMIT } from "./review-labels";
import { useCommentPresets } from "../../data/use-comment-presets";

export interface CommentBoxProps {
  contextKey: string;
  currentContextKey: () => string;
  pending: boolean;
  errorText: string | null;
  // The last comment was sent and its answer lost: it may be posted already.
  outcomeUnknown: boolean;
  onReload: () => void;
  onSubmit: (content: string) => Promise<void>;
  onAnnounce: (text: LazyText) => void;
}

// The box for a new top-level comment, with the quick comment presets.
export function CommentBox({ contextKey, currentContextKey, pending, errorText, outcomeUnknown, onReload, onSubmit, onAnnounce }: CommentBoxProps) {
  const [draft, setDraft] = useState("");
  const [managing, setManaging] = useState(false);
  const sending = useRef(false);
  const presets = useCommentPresets();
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
    } catch (error) {
      if (currentContextKey() !== sentFor) return;
      const unknown = toCommandError(error).code === WRITE_OUTCOME_UNKNOWN;
      onAnnounce(lazyText(unknown ? "errors.WRITE_OUTCOME_UNKNOWN" : "common.message.couldNotPostTheCommentYourDraftIsPreserved"));
    } finally {
      sending.current = false;
    }
  };

  return (
    <div className="flex flex-col gap-1.5">
      <PresetTextArea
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
          {errorText !== null && (
            <div role="alert" className="flex flex-wrap items-center gap-2 text-xs text-destructive-text">
              <p>{errorText}</p>
              {outcomeUnknown && (
                <Button variant="outline" size="sm" onClick={onReload}>
                  {translate("common.message.refreshComments")}
                </Button>
              )}
            </div>
          )}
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
