import { filterRepositories } from "../data/repository-scope";
import { useRepositories, useRepositoryPins } from "../data/repositories";
import { useRepositorySidebarStore } from "../stores/repository-sidebar-store";

// What the sidebar section and the page share: the catalogue, the pins and the selection.
export function useRepositoriesModel() {
  const { scope, query, data, denied } = useRepositories();
  const pins = useRepositoryPins();
  const ui = useRepositorySidebarStore();
  const rows = data ?? [];
  const ids = pins.query.data?.repositoryIds ?? [];
  return { scope, query, data, denied, pins, ui, rows, ids, visible: filterRepositories(rows, ids, ui.search) };
}

export type RepositoriesModel = ReturnType<typeof useRepositoriesModel>;
