import { ArrowDown, ArrowUp, Pencil, Plus, Trash2, X } from "lucide-react";
import { useEffect, useId, useRef, useState } from "react";
import { errorText } from "../api/command-error";
import { translate } from "../i18n/text";
import { codePoints, validatePreset, validatePresetList, type CommentPresetDto, type PresetInput, type PresetProblems } from "../data/comment-presets";
import { useCommentPresets } from "../data/use-comment-presets";
import { Badge } from "../ui/badge";
import { Button } from "../ui/button";
import { Input, Textarea } from "../ui/input";
import { ModalDescription, ModalDialog, ModalTitle } from "../ui/modal-dialog";
import { SettingsSection } from "./AppearanceSettings";

const EMPTY: PresetInput = { alias: "", name: "", body: "" };
const BODY_LIMIT = 2000;
type Field = keyof PresetInput;

export function toEditablePreset(preset: CommentPresetDto): PresetInput {
  return { alias: preset.alias.replace(/^\//, ""), name: preset.name, body: preset.body };
}

export function PresetSummary({ preset, badge }: { preset: CommentPresetDto; badge?: string }) {
  return (
    <div className="flex min-w-0 flex-1 flex-col">
      <div className="flex items-center gap-2">
        <code className="font-mono text-xs">{preset.alias}</code>
        <span className="truncate text-sm">{preset.name}</span>
        {badge && <Badge variant="outline">{badge}</Badge>}
      </div>
      <span className="truncate text-xs text-muted-foreground">{preset.body}</span>
    </div>
  );
}

export function LabeledInput({ label, hint, value, maxLength, error, onChange }: { label: string; hint?: string; value: string; maxLength?: number; error?: string; onChange(text: string): void }) {
  const id = useId();
  return (
    <div className="flex flex-col gap-1 text-sm">
      <label htmlFor={id} className="font-medium">
        {label}
      </label>
      <Input id={id} value={value} maxLength={maxLength} aria-invalid={error ? true : undefined} aria-describedby={error ? `${id}-error` : hint ? `${id}-hint` : undefined} onChange={(event) => onChange(event.target.value)} />
      {hint && <span id={`${id}-hint`} className="text-xs text-muted-foreground">{hint}</span>}
      {error && <span id={`${id}-error`} className="text-xs text-destructive-text">{error}</span>}
    </div>
  );
}

type Editing = { index: number | null } | null;

export function CommentPresetManager() {
  const presets = useCommentPresets();
  const [editing, setEditing] = useState<Editing>(null);
  const bodyId = useId();
  const [deleting, setDeleting] = useState<number | null>(null);
  const [values, setValues] = useState<PresetInput>(EMPTY);
  const [saveError, setSaveError] = useState<string | null>(null);
  const [failed, setFailed] = useState<ReadonlySet<Field>>(new Set());
  const saving = presets.save.isPending;
  const customs = presets.presets.filter((preset) => !preset.builtIn);
  const builtIns = presets.presets.filter((preset) => preset.builtIn);
  const list = customs.map(toEditablePreset);

  const send = (next: PresetInput[]) =>
    presets.save.mutate(next, {
      onSuccess: () => {
        setEditing(null);
        setDeleting(null);
        setSaveError(null);
      },
    });
  const open = (index: number | null) => {
    setValues(index === null ? EMPTY : list[index]);
    setFailed(new Set());
    setSaveError(null);
    setEditing({ index });
  };
  const move = (index: number, by: number) => {
    const next = [...list];
    const [taken] = next.splice(index, 1);
    next.splice(index + by, 0, taken);
    send(next);
  };
  const others = editing?.index == null ? list : list.filter((_, at) => at !== editing.index);
  const problems: PresetProblems = validatePreset(values, others.map((preset) => preset.alias));
  const save = () => {
    const failing = (Object.keys(problems) as Field[]).filter((field) => problems[field]);
    if (failing.length > 0) return setFailed(new Set(failing));
    const next = editing?.index == null ? [...list, values] : list.map((preset, at) => (at === editing.index ? values : preset));
    const checked = validatePresetList(next);
    if (!checked.ok) return setSaveError(translate(checked.message));
    setSaveError(null);
    send(checked.presets);
  };
  const edit = (field: Field, text: string) => {
    setValues({ ...values, [field]: text });
    setFailed((marked) => new Set([...marked].filter((name) => name !== field)));
  };
  const fieldError = (field: Field) => (failed.has(field) && problems[field] ? translate(problems[field]) : undefined);
  const addDisabled = !presets.canCustomize || customs.length >= presets.maxCustomPresets || saving;

  return (
    <SettingsSection title={translate("common.message.quickComments")}>
      <div className="flex items-center gap-2">
        <p className="flex-1 text-xs text-muted-foreground">{translate("common.message.typeInAPrCommentBoxToInsertADraftDoNotStoreSecrets")}</p>
        <Button variant="outline" size="sm" disabled={addDisabled} title={presets.canCustomize ? undefined : translate("common.message.signInToCreateCustomPresets")} onClick={() => open(null)}>
          <Plus aria-hidden="true" className="size-3.5" />
          {translate("common.message.add")}
        </Button>
      </div>
      {!presets.canCustomize && <p className="text-xs">{translate("common.message.signInToAddCustomPresets")}</p>}
      {!presets.persisted && <p role="status" className="text-xs text-warning-text">{translate("common.message.localStorageIsUnavailableCustomPresetsAreKeptOnlyForThisSession")}</p>}
      {presets.save.isError && <p role="alert" className="text-xs text-destructive-text">{errorText(presets.save.error)}</p>}

      <h3 className="mt-2 text-sm font-semibold">{`${translate("common.message.customPresets")}${customs.length}/${presets.maxCustomPresets})`}</h3>
      {customs.length === 0 ? (
        <p className="text-xs text-muted-foreground">{translate("common.message.noCustomPresetsYet")}</p>
      ) : (
        <ul className="flex flex-col gap-1" data-testid="custom-presets">
          {customs.map((preset, index) => (
            <li key={preset.id} className="flex items-center gap-1">
              <PresetSummary preset={preset} />
              <Button variant="ghost" size="icon" aria-label={translate("common.message.moveValueUp", { p0: preset.name })} disabled={index === 0 || saving} onClick={() => move(index, -1)}>
                <ArrowUp aria-hidden="true" className="size-3.5" />
              </Button>
              <Button variant="ghost" size="icon" aria-label={translate("common.message.moveValueDown", { p0: preset.name })} disabled={index === customs.length - 1 || saving} onClick={() => move(index, 1)}>
                <ArrowDown aria-hidden="true" className="size-3.5" />
              </Button>
              <Button variant="ghost" size="icon" aria-label={translate("common.message.editValue", { p0: preset.name })} disabled={saving} onClick={() => open(index)}>
                <Pencil aria-hidden="true" className="size-3.5" />
              </Button>
              <Button variant="ghost" size="icon" aria-label={translate("common.message.deleteValue", { p0: preset.name })} disabled={saving} onClick={() => setDeleting(index)}>
                <Trash2 aria-hidden="true" className="size-3.5 text-destructive-text" />
              </Button>
            </li>
          ))}
        </ul>
      )}

      <h3 className="mt-2 text-sm font-semibold">{translate("common.message.builtInPresets")}</h3>
      <ul className="flex flex-col gap-1">
        {builtIns.map((preset) => (
          <li key={preset.id} className="flex">
            <PresetSummary preset={preset} badge={translate("common.message.builtIn")} />
          </li>
        ))}
      </ul>

      {editing && (
        <ModalDialog described={false} onDismiss={() => setEditing(null)} className="w-[30rem] max-w-[calc(100vw-2rem)] gap-3">
          <div className="flex items-center">
            <ModalTitle className="flex-1 text-base font-semibold">
              {translate(editing.index === null ? "common.message.addQuickComment" : "common.message.editQuickComment")}
            </ModalTitle>
            <Button variant="ghost" size="icon" aria-label={translate("common.message.close")} onClick={() => setEditing(null)}>
              <X aria-hidden="true" className="size-4" />
            </Button>
          </div>
          <p className="text-xs text-muted-foreground">{translate("common.message.selectedTextIsInsertedIntoYourDraftNotSentImmediately")}</p>
          <LabeledInput label={translate("common.message.alias")} hint={translate("common.message.startWithALowercaseLetterUpTo24Characters")} value={values.alias} maxLength={24} error={fieldError("alias")} onChange={(text) => edit("alias", text)} />
          <LabeledInput label={translate("common.message.name")} value={values.name} error={fieldError("name")} onChange={(text) => edit("name", text)} />
          <div className="flex flex-col gap-1 text-sm">
            <div className="flex items-center">
              <label htmlFor={bodyId} className="flex-1 font-medium">
                {translate("common.message.body")}
              </label>
              <span className="text-xs text-muted-foreground">{`${codePoints(values.body)}/${BODY_LIMIT}`}</span>
            </div>
            <Textarea id={bodyId} rows={4} value={values.body} aria-invalid={fieldError("body") ? true : undefined} aria-describedby={fieldError("body") ? `${bodyId}-error` : undefined} onChange={(event) => edit("body", event.target.value)} />
            {fieldError("body") && <span id={`${bodyId}-error`} className="text-xs text-destructive-text">{fieldError("body")}</span>}
          </div>
          {saveError !== null && <p role="alert" className="text-xs text-destructive-text">{saveError}</p>}
          <div className="flex justify-end gap-2">
            <Button variant="outline" onClick={() => setEditing(null)}>
              {translate("common.message.cancel")}
            </Button>
            <Button disabled={saving} onClick={save}>
              {translate("common.message.save")}
            </Button>
          </div>
        </ModalDialog>
      )}
      {deleting !== null && <DeletePresetDialog name={customs[deleting]?.name} saving={saving} onCancel={() => setDeleting(null)} onConfirm={() => send(list.filter((_, at) => at !== deleting))} />}
    </SettingsSection>
  );
}

function DeletePresetDialog({ name, saving, onCancel, onConfirm }: { name: string | undefined; saving: boolean; onCancel(): void; onConfirm(): void }) {
  const cancel = useRef<HTMLButtonElement>(null);
  useEffect(() => cancel.current?.focus(), []);
  return (
    <ModalDialog role="alertdialog" onDismiss={() => !saving && onCancel()} className="w-[28rem] max-w-[calc(100vw-2rem)]">
      <ModalTitle className="text-base font-semibold">{translate("common.message.deletePreset")}</ModalTitle>
      <ModalDescription className="text-sm">{translate("common.message.deleteValueVariant2", { p0: name ?? translate("common.message.selectedPreset") })}</ModalDescription>
      <div className="flex justify-end gap-2">
        <Button ref={cancel} variant="outline" onClick={onCancel}>
          {translate("common.message.cancel")}
        </Button>
        <Button variant="destructive" disabled={saving} onClick={onConfirm}>
          {translate("common.message.delete")}
        </Button>
      </div>
    </ModalDialog>
  );
}
