import { MessageSquareText } from "lucide-react";
import { useEffect, useId, useLayoutEffect, useMemo, useRef, useState } from "react";
import { lazyText, translate, type LazyText } from "../../i18n/text";
import { Button } from "../../ui/button";
import { cn } from "../../ui/cn";
import { findSlashQuery, insertPreset, rankPresets, type CommentPresetDto, type SlashQuery } from "../../data/comment-presets";

type Mode = "closed" | "slash" | "button";

const MAX_LIST_HEIGHT = 240;
const MIN_LIST_HEIGHT = 64;
const EDGE = 12;

export interface PresetTextAreaProps {
  id: string;
  label: string;
  labelClassName?: string;
  value: string;
  onChange: (text: string) => void;
  presets: readonly CommentPresetDto[];
  loading: boolean;
  placeholder: string;
  describedBy?: string;
  rows?: number;
  autoFocus?: boolean;
  onSend: () => void;
  onEscape?: () => void;
  onAnnounce: (text: LazyText) => void;
  headerExtra?: React.ReactNode;
  // The comment box is a combobox (its presets the popup); a reply box stays a text box.
  combobox?: boolean;
}

// A comment text area whose "/" (or the Presets button) offers the quick comment presets.
export function PresetTextArea(props: PresetTextAreaProps) {
  const { id, label, value, onChange, presets, loading, onSend, onEscape, onAnnounce } = props;
  const listId = `comment-presets-${useId().replace(/:/g, "")}`;
  const areaRef = useRef<HTMLTextAreaElement>(null);
  const buttonRef = useRef<HTMLButtonElement>(null);
  const listRef = useRef<HTMLDivElement>(null);
  const [mode, setMode] = useState<Mode>("closed");
  const [slash, setSlash] = useState<SlashQuery | null>(null);
  const [active, setActive] = useState(0);
  const [placement, setPlacement] = useState<{ side: "below" | "above"; height: number }>({ side: "below", height: MAX_LIST_HEIGHT });
  const composing = useRef(false);

  const query = mode === "slash" ? (slash?.query ?? "") : "";
  const ranked = useMemo(() => rankPresets(presets, query), [presets, query]);
  const open = mode !== "closed";
  const activeIndex = ranked.length === 0 ? -1 : Math.min(active, ranked.length - 1);
  const activePreset = activeIndex >= 0 ? ranked[activeIndex] : undefined;

  const place = () => {
    const area = areaRef.current;
    if (!area) return;
    const rect = area.getBoundingClientRect();
    const below = Math.max(0, window.innerHeight - rect.bottom - EDGE);
    const above = Math.max(0, rect.top - EDGE);
    const side = below < MAX_LIST_HEIGHT && above > below ? "above" : "below";
    const room = side === "above" ? above : below;
    setPlacement({ side, height: Math.min(MAX_LIST_HEIGHT, Math.max(MIN_LIST_HEIGHT, room)) });
  };
  useLayoutEffect(() => {
    if (!open) return;
    place();
    window.addEventListener("resize", place);
    return () => window.removeEventListener("resize", place);
  }, [open]);

  // The list follows the caret: opened by a slash query, closed without one.
  const follow = (text: string, start: number, end: number) => {
    if (composing.current || mode === "button") return;
    const found = findSlashQuery(text, start, end);
    setSlash(found);
    setActive(0);
    setMode(found ? "slash" : "closed");
  };

  useEffect(() => {
    if (!open || loading) return;
    const timer = window.setTimeout(() => {
      onAnnounce(
        activePreset
          ? lazyText("common.message.valuePresetsValueSelected", { p0: ranked.length, p1: activePreset.name })
          : lazyText("common.message.noMatchingPresets"),
      );
    }, 120);
    return () => window.clearTimeout(timer);
    // eslint-disable-next-line react-hooks/exhaustive-deps -- Announced when the active option or the number of matches changes.
  }, [open, loading, activePreset?.id, ranked.length]);

  const close = () => {
    setMode("closed");
    setSlash(null);
    setActive(0);
  };

  const choose = (preset: CommentPresetDto) => {
    const area = areaRef.current;
    const range = mode === "slash" && slash ? { from: slash.start, to: slash.end } : { from: area?.selectionStart ?? value.length, to: area?.selectionEnd ?? value.length };
    const inserted = insertPreset(value, range.from, range.to, preset.body);
    onChange(inserted.text);
    close();
    requestAnimationFrame(() => {
      const target = areaRef.current;
      if (!target) return;
      target.focus();
      target.setSelectionRange(inserted.caret, inserted.caret);
    });
    onAnnounce(lazyText("common.message.insertedPresetValueIntoYourDraft", { p0: preset.name }));
  };

  const move = (by: number, focusOption: boolean) => {
    if (ranked.length === 0) return;
    const next = activeIndex < 0 ? 0 : Math.min(ranked.length - 1, Math.max(0, activeIndex + by));
    setActive(next);
    if (focusOption) document.getElementById(`${listId}-option-${next}`)?.focus();
  };

  const onKeyDown = (event: React.KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.nativeEvent.isComposing || event.key === "Process") return;
    const stop = () => {
      event.preventDefault();
      event.stopPropagation();
    };
    if (event.key === "Enter" && (event.ctrlKey || event.metaKey) && !event.altKey) {
      stop();
      if (!event.repeat) onSend();
      return;
    }
    if (open && (event.key === "ArrowDown" || event.key === "ArrowUp")) {
      stop();
      move(event.key === "ArrowDown" ? 1 : -1, false);
    } else if (open && event.key === "Enter" && !event.altKey) {
      stop();
      if (activePreset) choose(activePreset);
    } else if (open && event.key === "Escape") {
      stop();
      close();
    } else if (event.key === "Escape" && onEscape) {
      stop();
      onEscape();
    }
  };

  const onListKeyDown = (event: React.KeyboardEvent<HTMLDivElement>) => {
    if (mode !== "button") return;
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      event.stopPropagation();
      move(event.key === "ArrowDown" ? 1 : -1, true);
    } else if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      close();
      requestAnimationFrame(() => buttonRef.current?.focus());
    } else if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      event.stopPropagation();
      if (activePreset) choose(activePreset);
    }
  };

  const toggleButtonMode = () => {
    if (mode === "button") return close();
    setSlash(null);
    setActive(0);
    setMode("button");
    requestAnimationFrame(() => document.getElementById(`${listId}-option-0`)?.focus());
  };

  return (
    <div className="flex flex-col gap-1.5">
      <div className="flex items-center gap-2">
        <label htmlFor={id} className={props.labelClassName ?? "text-sm font-semibold"}>
          {label}
        </label>
        <div className="ml-auto flex items-center gap-1">
          {props.headerExtra}
          <Button
            ref={buttonRef}
            variant="ghost"
            size="sm"
            aria-haspopup="listbox"
            aria-expanded={mode === "button"}
            aria-controls={listId}
            onClick={toggleButtonMode}
          >
            <MessageSquareText aria-hidden="true" className="size-3.5" />
            {translate("common.message.presets")}
          </Button>
        </div>
      </div>
      <div className="relative">
        <textarea
          ref={areaRef}
          id={id}
          value={value}
          rows={props.rows ?? 3}
          autoFocus={props.autoFocus}
          placeholder={props.placeholder}
          role={props.combobox ? "combobox" : undefined}
          aria-haspopup={props.combobox ? "listbox" : undefined}
          aria-describedby={props.describedBy}
          aria-busy={loading}
          aria-keyshortcuts="Control+Enter Meta+Enter"
          aria-controls={open ? listId : undefined}
          aria-expanded={props.combobox ? open : undefined}
          aria-autocomplete="list"
          aria-activedescendant={mode === "slash" && activeIndex >= 0 ? `${listId}-option-${activeIndex}` : undefined}
          onChange={(event) => {
            onChange(event.target.value);
            follow(event.target.value, event.target.selectionStart, event.target.selectionEnd);
          }}
          onSelect={(event) => follow(event.currentTarget.value, event.currentTarget.selectionStart, event.currentTarget.selectionEnd)}
          onCompositionStart={() => {
            composing.current = true;
          }}
          onCompositionEnd={(event) => {
            composing.current = false;
            follow(event.currentTarget.value, event.currentTarget.selectionStart, event.currentTarget.selectionEnd);
          }}
          onKeyDown={onKeyDown}
          className="w-full rounded-md border border-input bg-background px-2 py-1.5 text-sm outline-none focus-visible:ring-2 focus-visible:ring-ring"
        />
        {open && (
          // eslint-disable-next-line jsx-a11y/interactive-supports-focus -- the focus is on the text area or on an option; keys from an option reach the list
          <div
            ref={listRef}
            id={listId}
            role="listbox"
            aria-label={translate("common.message.quickCommentPresets")}
            onKeyDown={onListKeyDown}
            style={{ maxHeight: placement.height }}
            className={cn(
              "absolute left-0 right-0 z-40 overflow-y-auto rounded-md border border-border bg-popover p-1 text-popover-foreground shadow-lg",
              placement.side === "below" ? "top-full mt-1" : "bottom-full mb-1",
            )}
          >
            {ranked.length === 0 ? (
              <p role="status" className="px-2 py-1.5 text-xs text-subtle-foreground">
                {translate("common.message.noMatchingPresets")}
              </p>
            ) : (
              ranked.map((preset, index) => (
                // eslint-disable-next-line jsx-a11y/click-events-have-key-events -- the options are chosen by key in the list's and the text area's handlers; a click picks one too
                <div
                  key={preset.id}
                  id={`${listId}-option-${index}`}
                  role="option"
                  tabIndex={mode === "button" && index === activeIndex ? 0 : -1}
                  aria-selected={index === activeIndex}
                  aria-label={`${preset.alias} ${preset.name} ${preset.body}`}
                  onMouseDown={(event) => event.preventDefault()}
                  onMouseEnter={() => setActive(index)}
                  onFocus={() => setActive(index)}
                  onClick={() => choose(preset)}
                  className={cn(
                    "flex cursor-pointer flex-col gap-0.5 rounded px-2 py-1 text-xs outline-none",
                    index === activeIndex && "bg-secondary text-secondary-foreground",
                  )}
                >
                  <span className="flex items-center gap-1.5">
                    <code className="font-mono">{preset.alias}</code>
                    <span className="font-medium">
                      {preset.name}
                      {translate(preset.builtIn ? "common.message.builtInVariant2" : "common.message.custom")}
                    </span>
                  </span>
                  <span className={cn("truncate", index !== activeIndex && "text-subtle-foreground")}>{preset.body}</span>
                </div>
              ))
            )}
          </div>
        )}
      </div>
    </div>
  );
}
