import { useMutation, useQueryClient } from "@tanstack/react-query";
import { useState, type FormEvent } from "react";
import { ApiClient } from "../api/client";
import { toCommandError, type CommandError } from "../api/command-error";
import { useLocale } from "../i18n/locale-store";
import { translate } from "../i18n/text";
import { accountQuery } from "../data/account-queries";
import { Button } from "../ui/button";
import { Card, CardContent, CardHeader, CardTitle } from "../ui/card";
import { Input } from "../ui/input";
import { ErrorBlock } from "./ErrorBlock";

export function PatSignInForm({ onSuccess, onBack }: { onSuccess: () => void; onBack: () => void }) {
  useLocale();
  const client = useQueryClient();
  const [org, setOrg] = useState("");
  const [pat, setPat] = useState("");
  const [error, setError] = useState<CommandError | null>(null);
  const login = useMutation({ mutationFn: ({ org, pat }: { org: string; pat: string }) => ApiClient.loginWithPat(org, pat) });

  const ready = org.trim() !== "" && pat.trim() !== "" && !login.isPending;

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (!ready) return;
    setError(null);
    try {
      const result = await login.mutateAsync({ org: org.trim(), pat: pat.trim() });
      if (result?.state === "success") {
        await client.invalidateQueries({ queryKey: accountQuery.queryKey });
        onSuccess();
      }
    } catch (failure) {
      setError(toCommandError(failure));
    }
  };

  return (
    <Card>
      <CardHeader>
        <CardTitle level={1}>{translate("common.message.connectWithAPersonalAccessTokenVariant2")}</CardTitle>
      </CardHeader>
      <CardContent>
        <form className="flex flex-col gap-4" onSubmit={submit}>
          <div className="flex flex-col gap-1.5">
            <label htmlFor="org" className="text-sm font-medium">
              Organization
            </label>
            <Input id="org" autoFocus value={org} onChange={(e) => setOrg(e.target.value)} placeholder="my-organization" autoComplete="off" />
          </div>
          <div className="flex flex-col gap-1.5">
            <label htmlFor="pat" className="text-sm font-medium">
              Personal Access Token
            </label>
            <Input id="pat" type="password" value={pat} onChange={(e) => setPat(e.target.value)} placeholder={"•".repeat(16)} autoComplete="off" />
          </div>
          <div className="rounded-lg border border-primary-tint/20 bg-primary-tint/5 p-3 text-xs text-info-foreground">
            <p className="mb-1 font-semibold">{translate("common.message.useMinimumPermissions")}</p>
            <ul className="mb-2 list-disc pl-4">
              <li>Code — Read &amp; Write</li>
              <li>Build — Read &amp; Execute</li>
            </ul>
            <p>
              {translate("common.message.useATokenScopedTo")} <strong>{translate("common.message.aSpecificOrganization")}</strong>{" "}
              {translate("common.message.insteadOfAllOrganizationsGlobal")}
            </p>
          </div>
          {error && <ErrorBlock error={error} />}
          <div className="flex gap-2">
            <Button type="button" variant="ghost" onClick={onBack}>
              {translate("common.message.back")}
            </Button>
            <Button type="submit" className="flex-1" disabled={!ready}>
              {login.isPending ? translate("common.message.checking") : translate("common.message.connect")}
            </Button>
          </div>
        </form>
      </CardContent>
    </Card>
  );
}
