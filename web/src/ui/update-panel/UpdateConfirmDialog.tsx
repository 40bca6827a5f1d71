import { ArrowRight, Download } from "lucide-react";
import { useId } from "react";
import type { UpdateInfoDto } from "../../api/types";
import { translate } from "../../i18n/text";
import { Button } from "../button";
import { ModalDialog } from "../modal-dialog";

interface UpdateConfirmDialogProps {
  candidate: UpdateInfoDto | null;
  currentVersion?: string;
  busy: boolean;
  onCancel(): void;
  onInstall(updateId: string): void;
}

export function UpdateConfirmDialog({ candidate, currentVersion, busy, onCancel, onInstall }: UpdateConfirmDialogProps) {
  const titleId = useId();
  const descriptionId = useId();
  if (candidate === null) return null;
  const current = currentVersion ?? candidate.currentVersion;
  const latest = candidate.latestVersion ?? "";
  // While an operation runs the dialog stays: the user sees how it ends.
  const cancel = () => {
    if (!busy) onCancel();
  };
  return (
    <ModalDialog labelledBy={titleId} describedBy={descriptionId} onDismiss={cancel} className="max-w-lg">
        <div className="flex items-center gap-2">
          <Download aria-hidden="true" className="size-5 text-primary" />
          <h2 id={titleId} className="text-base font-semibold">
            {translate("common.message.updateBrinkel")}
          </h2>
        </div>
        <p aria-label={translate("common.message.updateFromValueToValue", { p0: current, p1: latest })} className="flex items-center gap-2 text-sm">
          <span>{current}</span>
          <ArrowRight aria-hidden="true" className="size-4" />
          <strong>{latest}</strong>
        </p>
        <p id={descriptionId} className="text-sm text-muted-foreground">
          {translate("common.message.installingClosesTheAppAndReopensTheNewVersionFinishYourWorkFirst")}
        </p>
        <section className="flex flex-col gap-1">
          <h3 className="text-xs font-medium text-muted-foreground">{translate("common.message.changes")}</h3>
          <div className="max-h-40 overflow-y-auto rounded-md border border-border p-2 text-sm whitespace-pre-wrap">
            {candidate.notes ? candidate.notes : translate("common.message.noReleaseNotesWereProvided")}
          </div>
        </section>
        <div className="flex justify-end gap-2">
          <Button variant="ghost" disabled={busy} onClick={onCancel}>
            {translate("common.message.cancel")}
          </Button>
          <Button disabled={busy || candidate.updateId === null} onClick={() => candidate.updateId !== null && onInstall(candidate.updateId)}>
            <Download aria-hidden="true" className="size-4" />
            {translate("common.message.installAndRestart")}
          </Button>
        </div>
    </ModalDialog>
  );
}
