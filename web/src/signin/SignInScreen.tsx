import { useMutation, useQueryClient } from "@tanstack/react-query";
import { KeyRound, LoaderCircle, ShieldCheck } from "lucide-react";
import { useRef, useState } from "react";
import { ApiClient } from "../api/client";
import { toCommandError, type CommandError } from "../api/command-error";
import { useLocale } from "../i18n/locale-store";
import { translate } from "../i18n/text";
import { accountQuery } from "../data/account-queries";
import { Button } from "../ui/button";
import { Card, CardContent, CardHeader, CardTitle } from "../ui/card";
import { ErrorBlock } from "./ErrorBlock";
import { PatSignInForm } from "./PatSignInForm";
import { SignInFrame } from "./SignInFrame";

export const SIGN_IN_ERROR_ADVICE: Readonly<Record<string, string>> = {
  AUTH_CONSENT_REQUIRED: "common.message.organizationAdministratorConsentIsRequired",
  AUTH_REDIRECT_MISMATCH: "common.message.checkTheAppRegistrationSettings",
  AUTH_FLOW_BLOCKED: "common.message.checkYourOrganizationSPolicies",
};

type Mode = "picker" | "waiting" | "pat";

export function SignInScreen({ onSuccess }: { onSuccess: () => void }) {
  useLocale();
  const client = useQueryClient();
  const [mode, setMode] = useState<Mode>("picker");
  const [error, setError] = useState<CommandError | null>(null);
  const [cancelRequested, setCancelRequested] = useState(false);
  // Set synchronously, so that a double click cannot start a second browser sign-in.
  const startGuard = useRef(false);

  const start = useMutation({ mutationFn: () => ApiClient.startPkceLogin(null) });
  const cancel = useMutation({ mutationFn: () => ApiClient.cancelPkceLogin() });

  const startBrowserSignIn = async () => {
    if (startGuard.current || start.isPending) return;
    startGuard.current = true;
    setCancelRequested(false);
    setError(null);
    setMode("waiting");
    try {
      const result = await start.mutateAsync();
      if (result?.state === "success") {
        await client.invalidateQueries({ queryKey: accountQuery.queryKey });
        onSuccess();
      }
    } catch (failure) {
      const record = toCommandError(failure);
      setCancelRequested(false);
      setMode("picker");
      setError(record.code === "AUTH_LOGIN_CANCELLED" ? null : record);
    } finally {
      startGuard.current = false;
    }
  };

  const cancelBrowserSignIn = async () => {
    setCancelRequested(true);
    setError(null);
    try {
      await cancel.mutateAsync();
    } catch (failure) {
      setCancelRequested(false);
      setError(toCommandError(failure));
    }
  };

  if (mode === "pat") {
    return (
      <SignInFrame>
        <PatSignInForm onSuccess={onSuccess} onBack={() => setMode("picker")} />
      </SignInFrame>
    );
  }

  if (mode === "waiting") {
    const canceling = cancelRequested || cancel.isPending;
    return (
      <SignInFrame>
        <Card>
          <CardHeader>
            <CardTitle level={1}>{translate("common.message.signInUsingYourBrowser")}</CardTitle>
            <p className="text-sm text-muted-foreground">
              {translate("common.message.chooseAnAccountAndCompleteMicrosoftSignInToReturnAutomatically")}
            </p>
          </CardHeader>
          <CardContent className="flex flex-col gap-4">
            <p role="status" aria-live="polite" className="flex items-center gap-2 text-sm">
              <LoaderCircle aria-hidden="true" className="size-4 motion-safe:animate-spin" />
              {translate(canceling ? "common.message.cancelingSignIn" : "common.message.waitingForYourBrowser")}
            </p>
            {error && <ErrorBlock error={error} />}
            <Button variant="outline" className="w-full" disabled={canceling} onClick={cancelBrowserSignIn}>
              {translate("common.message.cancelSignIn")}
            </Button>
          </CardContent>
        </Card>
      </SignInFrame>
    );
  }

  const advice = error ? SIGN_IN_ERROR_ADVICE[error.code] : undefined;
  return (
    <SignInFrame>
      <Card>
        <CardHeader className="items-center text-center">
          <img src="/logo.png" alt="Brinkel Logo" width={48} height={48} className="size-12 rounded-xl" />
          <CardTitle level={1} className="text-base">{translate("common.message.getStartedWithBrinkel")}</CardTitle>
        </CardHeader>
        <CardContent className="flex flex-col gap-3">
          <Button className="w-full" disabled={start.isPending} onClick={startBrowserSignIn}>
            <ShieldCheck aria-hidden="true" className="size-4" />
            {translate("common.message.signInWithMicrosoftEntraId")}
          </Button>
          <Button
            variant="outline"
            className="w-full"
            disabled={start.isPending}
            onClick={() => {
              setError(null);
              setMode("pat");
            }}
          >
            <KeyRound aria-hidden="true" className="size-4" />
            {translate("common.message.connectWithAPersonalAccessToken")}
          </Button>
          {error && (
            <ErrorBlock error={error}>
              {advice && <p className="text-muted-foreground">{translate(advice)}</p>}
              {error.retryable && (
                <Button variant="outline" className="mt-2 w-full" onClick={startBrowserSignIn}>
                  {translate("common.message.retry")}
                </Button>
              )}
            </ErrorBlock>
          )}
        </CardContent>
      </Card>
    </SignInFrame>
  );
}
