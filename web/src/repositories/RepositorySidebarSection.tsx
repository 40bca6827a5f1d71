import { ChevronDown, ChevronRight, FolderGit2 } from "lucide-react";
import { filterRepositories } from "../data/repository-scope";
import { useLocale } from "../i18n/locale-store";
import { translate } from "../i18n/text";
import { navigateTo } from "../stores/navigate";
import { useNavigationStore } from "../stores/navigation-store";
import { Button } from "../ui/button";
import { SidebarNavItem } from "../ui/sidebar-nav-item";
import { useRepositoriesModel } from "./repositories-model";
import { RepositoryList, RepositoryListStatus } from "./RepositoryList";

export function RepositorySidebarSection() {
  useLocale();
  const model = useRepositoriesModel();
  const expanded = model.ui.expanded;
  // Always every repository, pinned first, whatever the page's search.
  const sectionModel = { ...model, visible: filterRepositories(model.rows, model.ids, "") };
  // One current entry in the navigation: the selected row when there is one, else this header.
  const view = useNavigationStore((s) => s.view);
  const headerCurrent = view === "repositories" && !sectionModel.visible.some((row) => row.id === model.ui.selectedRepoId);
  return (
    <section data-testid="repository-sidebar" className="flex min-h-0 flex-col gap-1">
      <div className="flex items-center gap-1">
        <SidebarNavItem
          icon={FolderGit2}
          label={translate("repository.title")}
          active={headerCurrent}
          className="min-w-0 flex-1"
          onClick={() => navigateTo("repositories")}
        />
        <Button
          variant="ghost"
          size="icon"
          className="size-8"
          aria-expanded={expanded}
          aria-controls="repository-sidebar-list"
          aria-label={translate(expanded ? "repository.collapse" : "repository.expand")}
          onClick={() => model.ui.setExpanded(!expanded)}
        >
          {expanded ? <ChevronDown className="size-4" /> : <ChevronRight className="size-4" />}
        </Button>
      </div>
      {model.ui.preferenceSaveFailed && <p role="status" className="text-xs text-warning-text">{translate("repository.preferenceSaveWarning")}</p>}
      {expanded && (
        <div id="repository-sidebar-list" role="group" aria-label={translate("repository.title")} className="min-h-0 overflow-auto pl-2">
          <RepositoryListStatus model={sectionModel} />
          <RepositoryList model={sectionModel} />
        </div>
      )}
    </section>
  );
}
