import { translateServerText } from "../../api/server-text";
import { translate } from "../../i18n/text";
import type { CompletionReadinessDto, PrDetailDto, ReadinessState } from "../../api/review-types";

export type ShownReadiness = ReadinessState | "checking";

export interface ReadinessInputs {
  completionUnknown: boolean;
  accountLoading: boolean;
  accountId: string | null;
  detail: PrDetailDto;
  queryPending: boolean;
  queryFailed: boolean;
  answer: CompletionReadinessDto | undefined;
}

// Reasons known here without asking the back end; the first that applies wins.
function localReason({ accountLoading, accountId, detail }: ReadinessInputs): { state: ShownReadiness; key: string } | null {
  if (accountLoading) return { state: "checking", key: "common.message.checkingAccountInformation" };
  if (!accountId) return { state: "blocked", key: "common.message.unableToIdentifyTheSignedInAccount" };
  if (detail.status !== "active") return { state: "blocked", key: "common.message.onlyActivePrsCanBeCompleted" };
  if (detail.isDraft) return { state: "blocked", key: "common.message.draftPrsCannotBeCompleted" };
  if (!detail.sourceCommitId) return { state: "blocked", key: "common.message.unableToVerifyTheLatestSourceCommit" };
  return null;
}

export function readinessView(inputs: ReadinessInputs): { state: ShownReadiness; text: string } {
  if (inputs.completionUnknown) return { state: "unknown", text: answerText("unknown", inputs.answer) };
  const local = localReason(inputs);
  if (local) return { state: local.state, text: translate(local.key) };
  const state: ShownReadiness = inputs.queryPending ? "checking" : inputs.queryFailed ? "unknown" : (inputs.answer?.state ?? "unknown");
  return { state, text: answerText(state, inputs.answer) };
}

function answerText(state: ShownReadiness, answer: CompletionReadinessDto | undefined): string {
  if (state === "checking") return translate("common.message.checkingCompletionReadiness");
  if (state === "ready") return translate("common.message.requiredPoliciesPassedYouCanCompleteThePr");
  const blockers = answer?.blockers ?? [];
  if (blockers.length > 0) {
    const [first] = blockers;
    const name = first.policyName ? `${first.policyName}: ` : "";
    const more = blockers.length > 1 ? translate("common.message.andValueMore", { p0: blockers.length - 1 }) : "";
    return `${name}${translateServerText(first.message)}${more}`;
  }
  return translate(state === "waiting" ? "common.message.checkingRequiredPolicies" : "common.message.unableToCheckCompletionReadiness");
}
