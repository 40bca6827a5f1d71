import { Pin } from "lucide-react";
import { errorText } from "../api/command-error";
import { translate } from "../i18n/text";
import { useNavigationStore } from "../stores/navigation-store";
import { Button } from "../ui/button";
import { cn } from "../ui/cn";
import { WindowedList } from "../ui/windowed-list";
import type { RepositoriesModel } from "./repositories-model";

// A repository row: the name button and the 28 px pin button beside it.
const REPOSITORY_ROW_PX = 28;
const ROW_GAP_PX = 2;

type Entry = { kind: "caption"; pinned: boolean } | { kind: "repository"; row: RepositoriesModel["visible"][number]; pinned: boolean; index: number };

export function RepositoryList({ model }: { model: RepositoriesModel }) {
  const view = useNavigationStore((s) => s.view);
  const pinned = new Set(model.ids);
  const pinsReady = model.pins.query.data !== undefined;
  const entries: Entry[] = [];
  model.visible.forEach((row, index) => {
    const isPinned = pinned.has(row.id);
    if (index === 0 || pinned.has(model.visible[index - 1].id) !== isPinned) entries.push({ kind: "caption", pinned: isPinned });
    entries.push({ kind: "repository", row, pinned: isPinned, index });
  });
  return (
    <WindowedList
      aria-label={translate("repository.title")}
      className="flex flex-col gap-0.5"
      items={entries}
      itemKey={(entry) => (entry.kind === "caption" ? `caption:${entry.pinned}` : entry.row.id)}
      estimateSize={REPOSITORY_ROW_PX}
      gap={ROW_GAP_PX}
      positionOf={(entry) => (entry.kind === "caption" ? null : { posinset: entry.index + 1, setsize: model.visible.length })}
      renderItem={(entry, place) => {
        if (entry.kind === "caption") {
          return (
            <li key={`caption:${entry.pinned}`} {...place} aria-hidden className="px-2 pt-2 text-[11px] font-semibold uppercase text-subtle-foreground">
              {translate(entry.pinned ? "repository.pinned" : "repository.all")}
            </li>
          );
        }
        const { row, pinned: isPinned } = entry;
        const current = view === "repositories" && model.ui.selectedRepoId === row.id;
        return (
          <li key={row.id} {...place} className="flex items-center gap-1">
            <button
              type="button"
              title={row.name}
              aria-current={current ? "page" : undefined}
              className={cn("min-w-0 flex-1 truncate rounded px-2 py-1 text-left text-sm hover:bg-muted", current && "bg-muted font-semibold")}
              onClick={() => {
                useNavigationStore.getState().setView("repositories");
                if (useNavigationStore.getState().view === "repositories") model.ui.select(row.id);
              }}
            >
              {row.name}
            </button>
            <Button
              variant="ghost"
              size="icon"
              className="size-7"
              aria-pressed={isPinned}
              aria-label={translate(isPinned ? "repository.unpin" : "repository.pin", { name: row.name })}
              disabled={model.pins.mutation.isPending || !pinsReady}
              onClick={() => model.pins.mutation.mutate({ repoId: row.id, pinned: !isPinned })}
            >
              <Pin className={cn("size-3.5", isPinned && "fill-current")} />
            </Button>
          </li>
        );
      }}
    />
  );
}

export function RepositoryListStatus({ model }: { model: RepositoriesModel }) {
  if (!model.scope) return <p className="text-sm text-muted-foreground">{translate("repository.chooseProject")}</p>;
  const pins = model.pins;
  return (
    <div className="flex flex-col gap-1 text-xs">
      {model.query.isPending && <p role="status">{translate("repository.loading")}</p>}
      {model.query.isError && (
        <p role="alert" className="text-destructive-text">
          {model.data ? translate("repository.stale", { time: model.data.fetchedAt }) : errorText(model.query.error)}
        </p>
      )}
      {pins.query.isError && (
        <div role="alert" className="flex items-center gap-2 text-destructive-text">
          {errorText(pins.query.error)}
          <Button variant="outline" size="sm" disabled={pins.query.isFetching} onClick={() => void pins.query.refetch()}>
            {translate("repository.retryPins")}
          </Button>
        </div>
      )}
      {pins.mutation.isError && (
        <p role="alert" className="text-destructive-text">
          {errorText(pins.mutation.error)}
        </p>
      )}
      {pins.query.data?.persisted === false && <p role="status">{translate("repository.saveWarning")}</p>}
      {model.data && model.rows.length === 0 && <p>{translate("repository.empty")}</p>}
      {model.rows.length > 0 && model.visible.length === 0 && (
        <p>
          {translate("repository.noResults")}{" "}
          <Button variant="link" size="sm" className="h-auto p-0" onClick={() => model.ui.setSearch("")}>
            {translate("repository.clearSearch")}
          </Button>
        </p>
      )}
    </div>
  );
}
