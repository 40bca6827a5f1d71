import { ArrowLeft } from "lucide-react";
import { useRef } from "react";
import { useLocale } from "../i18n/locale-store";
import { translate } from "../i18n/text";
import { useNavigationStore } from "../stores/navigation-store";
import { Button } from "../ui/button";
import { Input } from "../ui/input";
import { RefreshButton } from "../ui/refresh-button";
import { useRepositoriesModel } from "./repositories-model";
import { useRepositoryDetail } from "../data/repository-queries";
import { RepositoryDetail } from "./RepositoryDetail";
import { RepositoryList, RepositoryListStatus } from "./RepositoryList";

export function RepositoriesPage() {
  useLocale();
  const model = useRepositoriesModel();
  const heading = useRef<HTMLHeadingElement>(null);
  const selectedId = model.ui.selectedRepoId;
  const selected = selectedId ? model.rows.find((row) => row.id === selectedId) : undefined;
  const detail = useRepositoryDetail(model.scope, selected ? selected.id : null).data;
  const pinned = new Set(model.rows.map((row) => row.id));
  const missing = model.ids.filter((id) => !pinned.has(id));
  const unusable = detail ? detail.isDisabled || detail.isInMaintenance : true;

  return (
    <div data-testid="repositories-page" className="mx-auto flex max-w-4xl flex-col gap-4">
      <h1 ref={heading} tabIndex={-1} className="sr-only">
        {translate("repository.title")}
      </h1>
      <div className="flex flex-wrap items-end gap-2">
        {selectedId ? (
          <Button
            variant="outline"
            onClick={() => {
              model.ui.select(null);
              requestAnimationFrame(() => heading.current?.focus());
            }}
          >
            <ArrowLeft className="size-4" />
            {translate("repository.back")}
          </Button>
        ) : (
          <label className="flex flex-col gap-1 text-xs">
            {translate("repository.search")}
            <Input type="search" value={model.ui.search} onChange={(e) => model.ui.setSearch(e.target.value)} />
          </label>
        )}
        {detail && (
          <Button variant="outline" disabled={unusable} onClick={() => useNavigationStore.getState().openRepositoryPrs(detail.id, detail.name)}>
            {translate("repository.openPrs")}
          </Button>
        )}
        <RefreshButton
          className="ml-auto"
          label={translate("repository.refresh")}
          refreshing={model.query.isFetching}
          disabled={!model.scope}
          onClick={() => void model.query.refetch()}
        />
      </div>
      <RepositoryListStatus model={model} />
      {model.scope && selected ? (
        <RepositoryDetail key={selected.id} scope={model.scope} row={selected} />
      ) : selectedId ? (
        <p role="alert">{translate("repository.unavailable")}</p>
      ) : (
        model.scope && (
          <>
            <p role="status" className="text-xs text-muted-foreground">
              {translate("repository.resultCount", { count: model.visible.length })}
            </p>
            <RepositoryList model={model} />
          </>
        )
      )}
      {model.data && !model.query.isError && missing.length > 0 && (
        <div className="flex flex-col gap-1 text-sm">
          <p>{translate("repository.missingPins", { count: missing.length })}</p>
          {missing.map((id) => (
            <Button
              key={id}
              variant="link"
              size="sm"
              className="h-auto justify-start p-0"
              disabled={model.pins.mutation.isPending}
              onClick={() => model.pins.mutation.mutate({ repoId: id, pinned: false })}
            >
              {translate("repository.removePin", { id })}
            </Button>
          ))}
        </div>
      )}
    </div>
  );
}
