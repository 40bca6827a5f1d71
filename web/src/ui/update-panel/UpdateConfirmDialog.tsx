import { ArrowRight, Download } from "lucide-react";
import type { UpdateInfoDto } from "../../api/types";
import { translate } from "../../i18n/text";
import { Button } from "../button";
import { ModalDescription, ModalDialog, ModalTitle } from "../modal-dialog";

interface UpdateConfirmDialogProps {
  candidate: UpdateInfoDto | null;
  currentVersion?: string;
  busy: boolean;
  onCancel(): void;
  onInstall(updateId: string): void;
}

export function UpdateConfirmDialog({ candidate, currentVersion, busy, onCancel, onInstall }: UpdateConfirmDialogProps) {
  if (candidate === null) return null;
  const current = currentVersion ?? candidate.currentVersion;
  const latest = candidate.latestVersion ?? "";
  // While an operation runs the dialog stays: the user sees how it ends.
  const cancel = () => {
    if (!busy) onCancel();
  };
  return (
    <ModalDialog onDismiss={cancel} className="max-w-lg">
        <div className="flex items-center gap-2">
          <Download aria-hidden="true" className="size-5 text-primary" />
          <ModalTitle className="text-base font-semibold">{translate("common.message.updateBrinkel")}</ModalTitle>
        </div>
        <p className="flex items-center gap-2 text-sm">
          {/* Read as one sentence; a name on a plain paragraph would be dropped. */}
          <span className="sr-only">{translate("common.message.updateFromValueToValue", { p0: current, p1: latest })}</span>
          <span aria-hidden="true">{current}</span>
          <ArrowRight aria-hidden="true" className="size-4" />
          <strong aria-hidden="true">{latest}</strong>
        </p>
        <ModalDescription className="text-sm text-muted-foreground">
          {translate("common.message.installingClosesTheAppAndReopensTheNewVersionFinishYourWorkFirst")}
        </ModalDescription>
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
