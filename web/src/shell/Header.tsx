import { useQuery } from "@tanstack/react-query";
import { Search } from "lucide-react";
import type { AccountDto } from "../api/types";
import { repositoriesQuery } from "../data/repositories";
import { useCurrentRepositoryScope } from "../data/use-current-scope";
import { pipelineOverviewQuery } from "../data/pipeline-queries";
// The cards name the same person with the same letters.
import { authorInitials } from "../ui/pr-format";
import { useNavigationStore } from "../stores/navigation-store";
import { useWorkspaceStore } from "../stores/workspace-store";
import { useLocale } from "../i18n/locale-store";
import { translate } from "../i18n/text";
import { Button } from "../ui/button";
import { WorkspaceSelector } from "../workspace/WorkspaceSelector";
import { headerTexts } from "./header-texts";
import { isViewBuilt } from "./views";

// Observes the pipelines view's overview; the header never fetches it itself.
function usePipelineCount(wanted: boolean): number | undefined {
  const accountId = useWorkspaceStore((s) => s.accountId);
  const org = useWorkspaceStore((s) => s.org) ?? "";
  const project = useWorkspaceStore((s) => s.project) ?? "";
  const overview = useQuery({ ...pipelineOverviewQuery(accountId, org, project, false), enabled: false });
  return wanted ? overview.data?.length : undefined;
}

// The same for the repositories the page and the sidebar section share.
function useRepositoryCount(wanted: boolean): number | undefined {
  const scope = useCurrentRepositoryScope();
  const catalogue = useQuery({ ...repositoriesQuery(scope, false), enabled: false });
  return wanted ? catalogue.data?.repositories.length : undefined;
}

function ViewHeading() {
  const view = useNavigationStore((s) => s.view);
  const workItemScope = useNavigationStore((s) => s.workItemAssignmentScope);
  const project = useWorkspaceStore((s) => s.project);
  const pipelineCount = usePipelineCount(view === "pipeline");
  const repositoryCount = useRepositoryCount(view === "repositories");
  // A view not built yet has nothing under it to title.
  if (!isViewBuilt(view)) return null;
  const { title, description } = headerTexts({ view, project, workItemScope, pipelineCount, repositoryCount });
  return (
    <>
      <h1 id="workspace-view-heading" className="truncate text-sm font-semibold">
        {title}
      </h1>
      <p className="truncate text-xs text-caption-foreground">{description}</p>
    </>
  );
}

export function Header({ account }: { account: AccountDto }) {
  useLocale();
  return (
    <header className="grid h-18 shrink-0 grid-cols-[minmax(360px,1fr)_minmax(260px,1fr)_minmax(300px,1fr)] items-center gap-4 border-b border-border/80 px-5 max-[900px]:grid-cols-[minmax(300px,1fr)_auto]">
      <div className="min-w-0">
        <WorkspaceSelector accountId={account.id} />
      </div>
      {/* Hidden from sight only in a narrow window: the view keeps its heading for assistive technology. */}
      <div aria-live="polite" className="min-w-0 text-center max-[900px]:sr-only">
        <ViewHeading />
      </div>
      <div className="flex min-w-0 items-center justify-end gap-3">
        <Button
          variant="ghost"
          size="sm"
          // The key hint is the shortcut, told as one.
          aria-label={translate("common.message.openCommandPalette")}
          aria-keyshortcuts="Control+K Meta+K"
          onClick={() => useNavigationStore.getState().togglePalette()}
        >
          <Search aria-hidden="true" className="size-4" />
          <span>{translate("common.message.search")}</span>
          <kbd aria-hidden="true" className="rounded border border-border px-1 font-mono text-[10px] text-caption-foreground">
            ⌘K
          </kbd>
        </Button>
        <span aria-hidden="true" className="h-6 w-px shrink-0 bg-border" />
        <div className="flex min-w-0 items-center gap-2">
          <span
            aria-hidden="true"
            className="flex size-8 shrink-0 items-center justify-center rounded-full bg-primary/15 text-xs font-semibold text-primary-text-strong"
          >
            {authorInitials(account.displayName)}
          </span>
          <span className="truncate text-sm font-medium">{account.displayName}</span>
        </div>
      </div>
    </header>
  );
}
