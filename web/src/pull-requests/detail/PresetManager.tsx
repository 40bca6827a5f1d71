import { Trash2 } from "lucide-react";
import { useState } from "react";
import { errorText } from "../../api/command-error";
import { translate } from "../../i18n/text";
import { Button } from "../../ui/button";
import { validatePreset, validatePresetList, type PresetInput } from "../../data/comment-presets";
import type { CommentPresets } from "../../data/use-comment-presets";

const EMPTY: PresetInput = { alias: "", name: "", body: "" };
const FIELD = "w-full rounded-md border border-input bg-background px-2 py-1 text-sm outline-none focus-visible:ring-2 focus-visible:ring-ring";

// The user's own presets beside the comment box: add one, delete one; each change saves the whole list.
export function PresetManager({ presets, onClose }: { presets: CommentPresets; onClose: () => void }) {
  const [draft, setDraft] = useState<PresetInput>(EMPTY);
  const [error, setError] = useState<string | null>(null);
  const current: PresetInput[] = presets.custom.map(({ alias, name, body }) => ({ alias, name, body }));

  const save = async (list: PresetInput[]) => {
    const checked = validatePresetList(list);
    if (!checked.ok) return setError(translate(checked.message));
    try {
      await presets.save.mutateAsync(checked.presets);
      setError(null);
      setDraft(EMPTY);
    } catch (failure) {
      setError(errorText(failure));
    }
  };

  const problems = validatePreset(draft, current.map((preset) => preset.alias));
  const dirty = draft.alias !== "" || draft.name !== "" || draft.body !== "";
  return (
    <section aria-label={translate("common.message.quickComments")} className="flex flex-col gap-2 rounded-md border border-border p-3 text-sm">
      <div className="flex items-center gap-2">
        <h3 className="font-semibold">{translate("common.message.quickComments")}</h3>
        <Button variant="ghost" size="sm" className="ml-auto" onClick={onClose}>
          {translate("common.message.close")}
        </Button>
      </div>
      {!presets.canCustomize && <p className="text-xs text-subtle-foreground">{translate("common.message.signInToAddCustomPresets")}</p>}
      {current.length === 0 ? (
        <p className="text-xs text-subtle-foreground">{translate("common.message.noCustomPresetsYet")}</p>
      ) : (
        <ul className="flex flex-col gap-1">
          {current.map((preset, index) => (
            <li key={preset.alias} className="flex items-center gap-2">
              <code className="font-mono text-xs">/{preset.alias}</code>
              <span className="min-w-0 flex-1 truncate">{preset.name}</span>
              <Button
                variant="ghost"
                size="icon"
                aria-label={`${translate("common.message.deletePreset")} /${preset.alias}`}
                disabled={presets.save.isPending}
                onClick={() => void save(current.filter((_, at) => at !== index))}
              >
                <Trash2 aria-hidden="true" className="size-3.5" />
              </Button>
            </li>
          ))}
        </ul>
      )}
      {presets.canCustomize && (
        <form
          className="flex flex-col gap-1.5"
          onSubmit={(event) => {
            event.preventDefault();
            void save([...current, draft]);
          }}
        >
          <h4 className="text-xs font-semibold">{translate("common.message.addQuickComment")}</h4>
          <label className="flex flex-col gap-0.5 text-xs">
            {translate("common.message.alias")}
            <input className={FIELD} value={draft.alias} onChange={(event) => setDraft({ ...draft, alias: event.target.value })} />
            {dirty && problems.alias && <span className="text-destructive-text">{translate(problems.alias)}</span>}
          </label>
          <label className="flex flex-col gap-0.5 text-xs">
            {translate("common.message.name")}
            <input className={FIELD} value={draft.name} onChange={(event) => setDraft({ ...draft, name: event.target.value })} />
            {dirty && problems.name && <span className="text-destructive-text">{translate(problems.name)}</span>}
          </label>
          <label className="flex flex-col gap-0.5 text-xs">
            {translate("common.message.body")}
            <textarea className={FIELD} rows={2} value={draft.body} onChange={(event) => setDraft({ ...draft, body: event.target.value })} />
            {dirty && problems.body && <span className="text-destructive-text">{translate(problems.body)}</span>}
          </label>
          {error !== null && (
            <p role="alert" className="text-xs text-destructive-text">
              {error}
            </p>
          )}
          <Button type="submit" size="sm" className="self-end" disabled={presets.save.isPending || Object.keys(problems).length > 0}>
            {translate("common.message.save")}
          </Button>
        </form>
      )}
    </section>
  );
}
