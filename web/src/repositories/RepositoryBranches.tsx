import { LockKeyhole, LockKeyholeOpen } from "lucide-react";
import { useMemo, useState } from "react";
import { errorText } from "../api/command-error";
import type { RepositoryDetailDto, RepositoryScopeDto } from "../api/types";
import { formatDateTime, formatNumber } from "../i18n/formatters";
import { translate } from "../i18n/text";
import { Button } from "../ui/button";
import { Input } from "../ui/input";
import { WindowedList } from "../ui/windowed-list";
import { RefreshButton } from "../ui/refresh-button";
import { useRepositoryBranches } from "../data/repository-queries";

const PAGE = 200;
const fold = (text: string) => text.normalize("NFC").toLowerCase();

// A branch row: one line of text with its padding.
const BRANCH_ROW_PX = 29;

export function RepositoryBranches({ scope, detail }: { scope: RepositoryScopeDto; detail: RepositoryDetailDto }) {
  const branches = useRepositoryBranches(scope, detail.id, detail.isDisabled);
  const [filter, setFilter] = useState("");
  const folded = fold(filter.trim());
  const [limit, setLimit] = useState({ key: folded, shown: PAGE });
  // The limit starts again whenever the filter changes.
  const shownLimit = limit.key === folded ? limit.shown : PAGE;
  const loaded = useMemo(() => branches.data?.branches ?? [], [branches.data]);
  const matching = useMemo(() => loaded.filter((b) => fold(b.name).includes(folded)), [loaded, folded]);
  const shown = matching.slice(0, shownLimit);
  const query = branches.query;

  return (
    <section aria-labelledby="repository-branches-title" className="flex flex-col gap-2">
      <div className="flex items-center gap-2">
        <h3 id="repository-branches-title" className="text-sm font-semibold">
          {translate("repository.branches", { count: branches.data ? formatNumber(loaded.length) : "—" })}
        </h3>
        <RefreshButton
          iconOnly
          className="ml-auto"
          label={translate("repository.refreshBranches")}
          refreshing={query.isFetching}
          disabled={detail.isDisabled || query.isFetching}
          onClick={() => void query.refetch()}
        />
      </div>
      <p className="text-xs text-muted-foreground">{translate("repository.lockExplanation")}</p>
      {detail.isDisabled ? (
        <p>{translate("repository.branchUnavailableDisabled")}</p>
      ) : query.isPending ? (
        <p role="status">{translate("repository.branchLoading")}</p>
      ) : null}
      {query.isError && !branches.data && (
        <p role="alert" className="text-destructive-text">
          {branches.denied ? translate("repository.branchDenied") : errorText(query.error)}
        </p>
      )}
      {query.isError && branches.data && (
        <p role="status" className="text-warning-text">{translate("repository.stale", { time: formatDateTime(branches.data.fetchedAt) })}</p>
      )}
      {branches.data && (
        <>
          <label className="flex flex-col gap-1 text-xs">
            {translate("repository.branchSearch")}
            <Input value={filter} onChange={(e) => setFilter(e.target.value)} />
          </label>
          {branches.data.truncated && (
            <p role="status" className="text-warning-text">{translate("repository.truncatedBranches", { count: formatNumber(loaded.length) })}</p>
          )}
          {loaded.length === 0 ? (
            <p>{translate("repository.branchEmpty")}</p>
          ) : matching.length === 0 ? (
            <p>
              {translate("repository.branchNoResults")}{" "}
              <Button variant="link" size="sm" className="h-auto p-0" onClick={() => setFilter("")}>
                {translate("repository.clearSearch")}
              </Button>
            </p>
          ) : (
            <>
              <WindowedList
                aria-label={translate("repository.branchList")}
                className="flex flex-col divide-y divide-border text-sm"
                items={shown}
                itemKey={(branch) => branch.name}
                estimateSize={BRANCH_ROW_PX}
                renderItem={(branch, place) => (
                  <li key={branch.name} {...place} className="grid grid-cols-[1fr_8rem_3.5rem] items-center gap-2 py-1">
                    <span className="break-all">
                      {branch.name}
                      {branch.isDefault && <span className="ml-2 rounded bg-muted px-1 text-xs">{translate("repository.default")}</span>}
                    </span>
                    <span>
                      <span aria-hidden title={branch.objectId} className="font-mono text-xs">
                        {branch.objectId.slice(0, 7)}
                      </span>
                      <span className="sr-only">{translate("repository.fullCommit", { id: branch.objectId })}</span>
                    </span>
                    <span title={translate(branch.isLocked ? "repository.locked" : "repository.unlocked")}>
                      {branch.isLocked ? <LockKeyhole aria-hidden className="size-4" /> : <LockKeyholeOpen aria-hidden className="size-4" />}
                      <span className="sr-only">{translate(branch.isLocked ? "repository.locked" : "repository.unlocked")}</span>
                    </span>
                  </li>
                )}
              />
              <p role="status" className="text-xs text-muted-foreground">
                {translate("repository.shownBranches", {
                  shown: formatNumber(shown.length),
                  matching: formatNumber(matching.length),
                  total: formatNumber(loaded.length),
                })}
              </p>
              {shown.length < matching.length && (
                <Button variant="outline" size="sm" onClick={() => setLimit({ key: folded, shown: shownLimit + PAGE })}>
                  {translate("repository.loadMore")}
                </Button>
              )}
            </>
          )}
        </>
      )}
    </section>
  );
}
