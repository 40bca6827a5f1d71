import { CircleCheck, GitFork, RefreshCw, Search, TriangleAlert } from "lucide-react";
import { useId, useRef, useState, type KeyboardEvent } from "react";
import type { RepositoryDto } from "../api/types";
import { translate } from "../i18n/text";
import { Button } from "../ui/button";
import { cn } from "../ui/cn";
import { WindowedList } from "../ui/windowed-list";
import { shortBranchName } from "./pr-text";
import { usePickerExpansion } from "./use-picker-expansion";

export interface RepositoryPickerProps {
  repositories: readonly RepositoryDto[];
  value: string;
  expanded: boolean;
  onExpandedChange(open: boolean): void;
  onChoose(id: string): void;
  loading: boolean;
  error: string | null;
  onRetry: (() => void) | null;
  disabled?: boolean;
}

// An option: one line of text with its padding.
const OPTION_ROW_PX = 28;

export const isUnavailable = (repository: RepositoryDto) => Boolean(repository.isDisabled || repository.isInMaintenance);

export function RepositoryPicker({ repositories, value, expanded, onExpandedChange, onChoose, loading, error, onRetry, disabled = false }: RepositoryPickerProps) {
  const [search, setSearch] = useState("");
  // The option the arrow keys point at, within the filtered list; the focus stays in the field.
  const [active, setActive] = useState<number | null>(null);
  const optionId = useId();
  const card = useRef<HTMLElement>(null);
  const field = useRef<HTMLInputElement>(null);
  usePickerExpansion(expanded, onExpandedChange, card, field);

  if (loading && repositories.length === 0) {
    return (
      <div className="flex items-center gap-3 rounded-lg border p-3">
        <div className="size-8 animate-pulse rounded bg-muted" />
        <div className="h-3 flex-1 animate-pulse rounded bg-muted" />
        <span role="status" className="sr-only">{translate("pr.create.repositoryLoading")}</span>
      </div>
    );
  }
  const needle = search.trim().toLocaleLowerCase();
  const listed = repositories.filter((r) => needle === "" || r.name.toLocaleLowerCase().includes(needle));
  const chosen = repositories.find((r) => r.id === value);
  const pointed = active !== null && active < listed.length ? active : null;
  const choose = (repository: RepositoryDto) => {
    if (disabled || isUnavailable(repository)) return;
    onChoose(repository.id);
    onExpandedChange(false);
  };
  const onFieldKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.nativeEvent.isComposing) return;
    if (event.key === "Escape") {
      event.preventDefault();
      setActive(null);
      onExpandedChange(false);
    } else if ((event.key === "ArrowDown" || event.key === "ArrowUp") && listed.length > 0) {
      event.preventDefault();
      const step = event.key === "ArrowDown" ? 1 : -1;
      const from = pointed ?? (step === 1 ? -1 : listed.length);
      setActive(Math.min(listed.length - 1, Math.max(0, from + step)));
    } else if (event.key === "Enter" && pointed !== null) {
      event.preventDefault();
      choose(listed[pointed]);
    }
  };
  return (
    <section ref={card} aria-label={translate("pr.create.repository")} data-expanded={expanded || undefined} className="relative rounded-lg border bg-card p-3">
      <div className="flex items-center gap-2">
        <GitFork className="size-4" aria-hidden />
        <span className="text-xs font-semibold text-muted-foreground">{translate("pr.create.repository")}</span>
        <Button variant="outline" size="sm" className="ml-auto" disabled={disabled} onClick={() => onExpandedChange(!expanded)}>
          {translate(chosen ? "pr.create.change" : "pr.create.select")}
        </Button>
      </div>
      {chosen ? (
        <div className="mt-1">
          <p className="truncate font-medium" title={chosen.name}>{chosen.name}</p>
          <p className="text-xs text-muted-foreground">
            {String(chosen.projectName ?? "")} · {translate("pr.create.defaultBranch")} {chosen.defaultBranch ? shortBranchName(chosen.defaultBranch) : "—"}
          </p>
          <p className="mt-1 hidden items-center gap-1 text-xs min-[760px]:flex">
            {isUnavailable(chosen) ? (
              <span className="flex items-center gap-1 text-warning-text">
                <TriangleAlert className="size-3.5" aria-hidden />
                {translate(chosen.isDisabled ? "repository.disabled" : "repository.maintenance")}
              </span>
            ) : (
              <span className="flex items-center gap-1 text-success-text">
                <CircleCheck className="size-3.5" aria-hidden />
                {translate("pr.create.available")}
              </span>
            )}
          </p>
        </div>
      ) : (
        <p className="mt-1 text-sm text-muted-foreground">{translate("pr.create.selectRepositoryHelp")}</p>
      )}
      <div hidden={!expanded} inert={!expanded} className="absolute right-0 top-full z-20 mt-1 w-full rounded-lg border bg-popover p-2 shadow-lg">
        <label className="text-xs font-medium" htmlFor="pr-create-repository-search">{translate("pr.create.search")}</label>
        <div className="relative mt-1">
          <Search className="pointer-events-none absolute left-2 top-2.5 size-4 text-muted-foreground" aria-hidden />
          <input
            id="pr-create-repository-search"
            ref={field}
            data-repository-search
            role="combobox"
            aria-expanded={expanded}
            aria-controls="pr-create-repository-list"
            aria-autocomplete="list"
            aria-activedescendant={pointed === null ? undefined : `${optionId}-${pointed}`}
            aria-label={translate("pr.create.repository")}
            placeholder={translate("pr.create.repositorySearchPlaceholder")}
            className="h-9 w-full rounded-md border bg-transparent pl-8 pr-2 text-sm"
            value={search}
            onChange={(event) => {
              setSearch(event.target.value);
              setActive(null);
            }}
            onKeyDown={onFieldKey}
          />
        </div>
        <div className="mt-2 max-h-48 overflow-auto">
          <WindowedList
            id="pr-create-repository-list"
            role="listbox"
            aria-label={translate("pr.create.repository")}
            items={listed}
            itemKey={(repository) => repository.id}
            estimateSize={OPTION_ROW_PX}
            activeIndex={pointed}
            renderItem={(repository, place, index) => {
              const off = disabled || isUnavailable(repository);
              return (
                // eslint-disable-next-line jsx-a11y/click-events-have-key-events -- the options are chosen with the arrow keys and Enter in the search field, which keeps the focus; a click picks one too
                <li
                  key={repository.id}
                  {...place}
                  id={`${optionId}-${index}`}
                  role="option"
                  aria-selected={repository.id === value}
                  aria-disabled={off}
                  title={repository.name}
                  className={cn("flex items-center gap-2 rounded px-2 py-1 text-sm", off ? "opacity-50" : "cursor-pointer hover:bg-muted", index === pointed && "bg-muted outline outline-2 -outline-offset-2 outline-ring")}
                  onClick={() => choose(repository)}
                >
                  <GitFork className="size-3.5 shrink-0" aria-hidden />
                  <span className="truncate">{repository.name}</span>
                  {isUnavailable(repository) && (
                    <span className="text-xs">{translate(repository.isDisabled ? "repository.disabled" : "repository.maintenance")}</span>
                  )}
                </li>
              );
            }}
          />
        </div>
        {listed.length === 0 && <p role="status" className="text-sm">{translate("pr.create.noRepositories")}</p>}
        {error !== null && (
          <div role="alert" className="mt-2 flex items-center gap-2 text-sm text-destructive-text">
            <span className="flex-1">{error}</span>
            {onRetry && (
              <Button variant="outline" size="sm" onClick={onRetry}>
                <RefreshCw className="size-3.5" aria-hidden />
                {translate("common.message.retry")}
              </Button>
            )}
          </div>
        )}
      </div>
    </section>
  );
}
