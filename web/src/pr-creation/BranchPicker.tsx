import { useQuery } from "@tanstack/react-query";
import { GitBranch, LockKeyhole, RefreshCw, Search } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { errorText } from "../api/command-error";
import type { RepositoryScopeDto } from "../api/types";
import { translate } from "../i18n/text";
import { Badge } from "../ui/badge";
import { Button } from "../ui/button";
import { cn } from "../ui/cn";
import { branchSearchQuery, MAX_SEARCH_UNITS } from "../data/branch-queries";
import { shortBranchName } from "./pr-text";
import type { PrCreationBranchDto } from "../api/pr-creation-types";
import { usePickerExpansion } from "./use-picker-expansion";

const DEBOUNCE_MS = 250;
const PRESET_PAGES = 10;

export interface BranchPickerProps {
  role: "source" | "target";
  idPrefix: string;
  scope: RepositoryScopeDto;
  repoId: string;
  label: string;
  value: PrCreationBranchDto | null;
  expanded: boolean;
  onExpandedChange(open: boolean): void;
  onChoose(branch: PrCreationBranchDto): void;
  disabled?: boolean;
  preset?: string | null;
  excludedRef?: string | null;
}

// Only a locked branch carries the mark: an open padlock on every other one says nothing.
function LockIcon({ locked }: { locked: boolean }) {
  if (!locked) return null;
  const label = translate("pr.create.locked");
  return (
    <span role="img" aria-label={label} title={label} className="shrink-0 text-muted-foreground">
      <LockKeyhole className="size-3.5" aria-hidden />
    </span>
  );
}

export function BranchPicker(props: BranchPickerProps) {
  const { role, idPrefix, scope, repoId, label, value, expanded, onExpandedChange, onChoose, disabled = false, preset = null, excludedRef = null } = props;
  const initial = preset ? shortBranchName(preset) : "";
  const [typed, setTyped] = useState(initial);
  const [applied, setApplied] = useState(initial);
  const [cursor, setCursor] = useState<string | null>(null);
  const [active, setActive] = useState(0);
  const [presetSettled, setPresetSettled] = useState(false);
  const visited = useRef<string[]>([]);
  const card = useRef<HTMLDivElement>(null);
  const field = useRef<HTMLInputElement>(null);
  const unusable = disabled || repoId === "";

  useEffect(() => {
    if (typed === applied) return;
    const timer = setTimeout(() => {
      setApplied(typed);
      setCursor(null);
    }, DEBOUNCE_MS);
    return () => clearTimeout(timer);
  }, [typed, applied]);

  const wasExpanded = useRef(expanded);
  useEffect(() => {
    if (expanded && !wasExpanded.current) setCursor(null);
    wasExpanded.current = expanded;
  }, [expanded]);
  usePickerExpansion(expanded, onExpandedChange, card, field);

  const tooLong = typed.length > MAX_SEARCH_UNITS;
  const walking = preset !== null && !presetSettled && value === null;
  const query = useQuery(
    branchSearchQuery(scope, repoId, applied, cursor, repoId !== "" && applied.length <= MAX_SEARCH_UNITS && (expanded || walking)),
  );
  const page = query.data;
  const offered = (page?.branches ?? []).filter((branch) => branch.refName !== excludedRef);
  const lastIndex = Math.max(0, offered.length - 1);
  useEffect(() => {
    setActive((index) => Math.min(index, lastIndex));
  }, [lastIndex]);

  // The preset is looked for page by page, at most ten pages, without the user opening the list.
  useEffect(() => {
    if (preset === null || presetSettled || disabled || !page || query.isFetching) return;
    const found = page.branches.find((branch) => branch.refName === preset);
    if (found) {
      setPresetSettled(true);
      if (found.refName !== excludedRef && value === null) onChoose(found);
      return;
    }
    if (page.nextCursor && !visited.current.includes(page.nextCursor) && visited.current.length < PRESET_PAGES - 1) {
      visited.current.push(page.nextCursor);
      setCursor(page.nextCursor);
      return;
    }
    setPresetSettled(true);
  }, [preset, presetSettled, disabled, page, query.isFetching, excludedRef, value, onChoose]);

  const choose = (branch: PrCreationBranchDto) => {
    setPresetSettled(true);
    onChoose(branch);
    onExpandedChange(false);
  };

  const onKey = (event: React.KeyboardEvent<HTMLInputElement>) => {
    const moves: Record<string, () => void> = {
      ArrowDown: () => setActive((i) => Math.min(i + 1, lastIndex)),
      ArrowUp: () => setActive((i) => Math.max(i - 1, 0)),
      Home: () => setActive(0),
      End: () => setActive(lastIndex),
      Enter: () => offered[active] && choose(offered[active]),
      Escape: () => value !== null && onExpandedChange(false),
    };
    const move = moves[event.key];
    if (!move) return;
    event.preventDefault();
    move();
  };

  const listId = `${idPrefix}-list`;
  const pending = typed !== applied;
  return (
    <div ref={card} data-picker={role} data-expanded={expanded || undefined} className={cn("relative flex-1 rounded-lg border bg-card p-3", expanded && "border-primary")}>
      <div className="flex items-center gap-2">
        <GitBranch className="size-4 shrink-0" aria-hidden />
        <h4 id={`${idPrefix}-label`} className="text-xs font-semibold text-muted-foreground">{label}</h4>
      </div>
      {/* The chip and the button wrap below a name they would squeeze. */}
      <div className="mt-1 flex min-h-8 flex-wrap items-center gap-x-2 gap-y-1">
        {value && (
          <>
            <span data-branch-name className="min-w-0 max-w-full truncate font-medium" title={value.name}>{value.name}</span>
            {value.isDefault && <Badge>{translate("pr.create.defaultBranch")}</Badge>}
            <LockIcon locked={value.isLocked} />
          </>
        )}
        {!expanded && (
          <Button variant="outline" size="sm" className="ml-auto" disabled={unusable} onClick={() => onExpandedChange(true)}>
            {translate(value ? "pr.create.change" : "pr.create.select")}
          </Button>
        )}
      </div>
      <div
        hidden={!expanded}
        inert={!expanded}
        className="absolute inset-x-0 top-full z-20 mt-1 rounded-lg border bg-popover p-2 shadow-lg"
      >
        <div className="flex items-center gap-2">
          <label className="relative flex-1">
            <span className="sr-only">{translate("pr.create.search")}</span>
            <Search className="pointer-events-none absolute left-2 top-2.5 size-4 text-muted-foreground" aria-hidden />
            <input
              ref={field}
              role="combobox"
              aria-expanded={expanded}
              aria-controls={listId}
              aria-activedescendant={offered[active] ? `${listId}-${active}` : undefined}
              className="h-9 w-full rounded-md border bg-transparent pl-8 pr-2 text-sm"
              placeholder={translate("pr.create.searchPlaceholder")}
              value={typed}
              disabled={unusable}
              onChange={(event) => {
                setPresetSettled(true);
                setTyped(event.target.value);
                setActive(0);
              }}
              onKeyDown={onKey}
            />
          </label>
          <Button
            variant="ghost"
            size="icon"
            aria-label={`${label} ${translate("common.message.refresh")}`}
            title={`${label} ${translate("common.message.refresh")}`}
            disabled={unusable || query.isFetching}
            onClick={() => void query.refetch()}
          >
            <RefreshCw className={cn("size-4", query.isFetching && "animate-spin")} aria-hidden />
          </Button>
        </div>
        <ul id={listId} role="listbox" aria-labelledby={`${idPrefix}-label`} aria-busy={query.isFetching} className="mt-2 max-h-48 overflow-auto">
          {offered.map((branch, index) => (
            // eslint-disable-next-line jsx-a11y/click-events-have-key-events -- the options are chosen by key in the list's own handler; a click picks one too
            <li
              key={branch.refName}
              id={`${listId}-${index}`}
              role="option"
              aria-label={branch.name}
              aria-selected={branch.refName === value?.refName}
              aria-disabled={unusable}
              className={cn("flex cursor-pointer items-center gap-2 rounded px-2 py-1 text-sm", index === active && "bg-muted")}
              onMouseEnter={() => setActive(index)}
              onClick={() => !unusable && choose(branch)}
            >
              <GitBranch className="size-3.5 shrink-0" aria-hidden />
              <span className="truncate" title={branch.name}>{branch.name}</span>
              {branch.isDefault && <Badge>{translate("pr.create.defaultBranch")}</Badge>}
              <LockIcon locked={branch.isLocked} />
            </li>
          ))}
          {offered.length === 0 && !query.isFetching && <li className="px-2 py-1 text-sm text-muted-foreground">{translate("pr.create.noBranches")}</li>}
        </ul>
        {query.isFetching && <p role="status" className="text-xs">{translate("pr.create.checking")}</p>}
        {query.isError && <p role="alert" className="text-xs text-destructive-text">{errorText(query.error)}</p>}
        {tooLong && <p role="alert" className="text-xs text-destructive-text">{translate("errors.PR_CREATION_INVALID_INPUT")}</p>}
        {page?.nextCursor && <p className="text-xs text-muted-foreground">{translate("pr.create.partial")}</p>}
        <div className="mt-2 flex gap-2">
          <Button variant="outline" size="sm" disabled={unusable || cursor === null || pending} onClick={() => setCursor(null)}>
            {translate("pr.create.first")}
          </Button>
          <Button
            variant="outline"
            size="sm"
            disabled={unusable || !page?.nextCursor || query.isFetching || pending}
            onClick={() => setCursor(page?.nextCursor ?? null)}
          >
            {translate("pr.create.next")}
          </Button>
        </div>
      </div>
    </div>
  );
}
