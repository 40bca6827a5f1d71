import { serverTextKey, translateServerText } from "../../api/server-text";
import { resolveText, translate } from "../../i18n/text";
import type { BatchItem } from "./batch-controller";

export const STATUS_LABELS: Readonly<Record<BatchItem["status"], string>> = {
  queued: "common.message.pendingVariant2",
  running: "common.message.processing",
  approved: "common.message.approved",
  alreadyApproved: "common.message.approvalVerified",
  skipped: "common.message.excluded",
  failed: "common.message.failed",
  needsVerification: "common.message.verificationRequired",
  notSent: "common.message.notProcessed",
};

export function voteLabel(vote: number): string {
  if (vote === 10) return translate("common.message.approve");
  if (vote === 5) return translate("common.message.approveWithSuggestions");
  if (vote === -10) return translate("common.message.reject");
  if (vote === -5) return translate("common.message.waitForAuthor");
  return translate("common.message.noVote");
}

// Messages that only repeat the status beside them ("Approved" then "Approved.").
const RESTATED: Partial<Readonly<Record<BatchItem["status"], string>>> = { approved: "batch.approved" };

export function itemMessage(item: BatchItem): string {
  if (item.presentationMessage) return resolveText(item.presentationMessage);
  if (RESTATED[item.status] !== undefined && serverTextKey(item.message) === RESTATED[item.status]) return "";
  return translateServerText(item.message, item.reasonCode);
}
