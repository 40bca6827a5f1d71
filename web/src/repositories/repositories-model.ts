import { useEffect } from "react";
import { filterRepositories } from "../data/repository-scope";
import { useRepositories, useRepositoryPins } from "../data/repositories";
import { useNavigationStore } from "../stores/navigation-store";
import { useRepositorySidebarStore } from "../stores/repository-sidebar-store";

// What the sidebar section and the page share: the catalogue, the pins and the selection.
export function useRepositoriesModel() {
  const { scope, query, data, denied } = useRepositories();
  const pins = useRepositoryPins();
  const ui = useRepositorySidebarStore();
  const rows = data?.repositories ?? [];
  // A repository renamed on the server keeps the pull request view's filter under its new name.
  useEffect(() => {
    if (!data) return;
    const filter = useNavigationStore.getState().prRepository;
    const row = filter && data.repositories.find((repository) => repository.id === filter.repoId);
    if (filter && row && row.name !== filter.name) useNavigationStore.setState({ prRepository: { repoId: filter.repoId, name: row.name } });
  }, [data]);
  const ids = pins.query.data?.repositoryIds ?? [];
  return { scope, query, data, denied, pins, ui, rows, ids, visible: filterRepositories(rows, ids, ui.search) };
}

export type RepositoriesModel = ReturnType<typeof useRepositoriesModel>;
