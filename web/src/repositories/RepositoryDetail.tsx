import { useEffect, useRef, useState } from "react";
import { ApiClient } from "../api/client";
import { errorText, toCommandError } from "../api/command-error";
import type { RepositoryDto, RepositoryScopeDto } from "../api/types";
import { isCurrentScope } from "../data/repository-scope";
import { formatDateTime } from "../i18n/formatters";
import { lazyText, resolveText, translate, type TextValue } from "../i18n/text";
import { useRepositorySidebarStore } from "../stores/repository-sidebar-store";
import { Button } from "../ui/button";
import { CreatePrButton } from "../ui/create-pr-button";
import { useRepositoryDetail } from "../data/repository-queries";
import { RepositoryBranches } from "./RepositoryBranches";

type Action = "open" | "copy";

export function RepositoryDetail({ scope, row }: { scope: RepositoryScopeDto; row: RepositoryDto }) {
  const detail = useRepositoryDetail(scope, row.id);
  const [running, setRunning] = useState(false);
  const [message, setMessage] = useState<TextValue>(null);
  const heading = useRef<HTMLHeadingElement>(null);
  const shown = useRef(true);
  useEffect(() => {
    heading.current?.focus();
    shown.current = true;
    return () => {
      shown.current = false;
    };
  }, []);

  const act = async (action: Action) => {
    if (running) return;
    setRunning(true);
    setMessage(null);
    let outcome: TextValue;
    try {
      if (action === "open") await ApiClient.openRepositoryWeb(scope, row.id);
      else await copyCloneUrl(scope, row.id, detail.data?.cloneUrl ?? null);
      outcome = lazyText(action === "open" ? "repository.opened" : "repository.copied");
    } catch (error) {
      outcome = toCommandError(error);
    }
    if (shown.current && isCurrentScope(scope) && useRepositorySidebarStore.getState().selectedRepoId === row.id) {
      setMessage(outcome);
      setRunning(false);
    }
  };

  const data = detail.data;
  const query = detail.query;
  const unusable = data ? data.isDisabled || data.isInMaintenance : true;
  return (
    <article className="flex flex-col gap-4">
      <div className="flex items-start gap-3">
        <h2 ref={heading} tabIndex={-1} className="flex-1 break-all text-lg font-semibold outline-none">
          {row.name}
        </h2>
        <CreatePrButton origin="repository_detail" repoId={row.id} disabled={Boolean(row.isDisabled || row.isInMaintenance)} />
      </div>
      {query.isPending && <p role="status">{translate("repository.detailLoading")}</p>}
      {query.isError && !data && (
        <div role="alert" className="flex items-center gap-2 text-destructive-text">
          {detail.denied ? translate("repository.unavailable") : errorText(query.error)}
          <Button variant="outline" size="sm" disabled={query.isFetching} onClick={() => void query.refetch()}>
            {translate("repository.retryDetail")}
          </Button>
        </div>
      )}
      {query.isError && data && (
        <p role="status" className="text-warning-text">{translate("repository.stale", { time: formatDateTime(query.dataUpdatedAt) })}</p>
      )}
      {data && (
        <>
          <section aria-labelledby="repository-information" className="flex flex-col gap-1 text-sm">
            <h3 id="repository-information" className="font-semibold">{translate("repository.information")}</h3>
            <dl className="grid grid-cols-[9rem_1fr] gap-1">
              <dt>{translate("repository.project")}</dt>
              <dd>{data.projectName}</dd>
              <dt>{translate("repository.id")}</dt>
              <dd className="font-mono">{data.id}</dd>
              <dt>{translate("repository.branch")}</dt>
              <dd>{data.defaultBranch ? data.defaultBranch.replace(/^refs\/heads\//, "") : translate("repository.noBranch")}</dd>
            </dl>
            {data.isDisabled ? (
              <p role="status">{translate("repository.disabled")}</p>
            ) : data.isInMaintenance ? (
              <p role="status">{translate("repository.maintenance")}</p>
            ) : null}
          </section>
          <section aria-labelledby="repository-connection" className="flex flex-col gap-2 text-sm">
            <h3 id="repository-connection" className="font-semibold">{translate("repository.connection")}</h3>
            <div className="flex items-center gap-2">
              <span className="w-24 text-xs">{translate("repository.webUrl")}</span>
              <span className="flex-1 select-text break-all">{data.webUrl ?? translate("repository.urlUnavailable")}</span>
              <Button variant="outline" size="sm" disabled={running || !data.webUrl} onClick={() => void act("open")}>
                {translate("repository.openWeb")}
              </Button>
            </div>
            <div className="flex items-center gap-2">
              <span className="w-24 text-xs">{translate("repository.cloneUrl")}</span>
              <span className="flex-1 select-text break-all">{data.cloneUrl ?? translate("repository.urlUnavailable")}</span>
              <Button variant="outline" size="sm" disabled={running || !data.cloneUrl || unusable} onClick={() => void act("copy")}>
                {translate("repository.copy")}
              </Button>
            </div>
          </section>
          <RepositoryBranches scope={scope} detail={data} />
        </>
      )}
      <p role="status" className="text-sm">
        {resolveText(message)}
      </p>
    </article>
  );
}

// A page in someone else's browser has no desktop clipboard behind it: it copies with the
// browser's own when the back end says it cannot.
async function copyCloneUrl(scope: RepositoryScopeDto, repoId: string, cloneUrl: string | null): Promise<void> {
  try {
    await ApiClient.copyRepositoryCloneUrl(scope, repoId);
  } catch (error) {
    if (toCommandError(error).code !== "CLIPBOARD_WRITE_FAILED" || !cloneUrl || !navigator.clipboard) throw error;
    await navigator.clipboard.writeText(cloneUrl);
  }
}
