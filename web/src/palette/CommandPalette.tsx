import { useQuery } from "@tanstack/react-query";
import { Building2, FolderGit2, GitPullRequest } from "lucide-react";
import { useEffect, useState } from "react";
import type { OrganizationDto, PrListItemDto, ProjectDto } from "../api/types";
import { palettePullRequestsQuery } from "../data/pr-list-queries";
import { useLocale } from "../i18n/locale-store";
import { translate } from "../i18n/text";
import { useNavigationStore } from "../stores/navigation-store";
import { isPaletteShortcut } from "../stores/palette-shortcut";
import { useWorkspaceStore } from "../stores/workspace-store";
import { CommandDialog, CommandEmpty, CommandGroup, CommandInput, CommandItem, CommandList, CommandSeparator, CommandShortcut } from "../ui/command";
import { saveWorkspaceSelection } from "../data/save-workspace-selection";
import { paletteScore } from "./palette-match";
import { organizationsQuery, projectsQuery } from "../data/workspace-selection-queries";

function usePaletteShortcut() {
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (!isPaletteShortcut(event)) return;
      event.preventDefault();
      useNavigationStore.getState().togglePalette();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, []);
}

function CurrentMarker() {
  return <CommandShortcut>{translate("common.message.current")}</CommandShortcut>;
}

export function CommandPalette() {
  useLocale();
  usePaletteShortcut();
  const open = useNavigationStore((s) => s.paletteOpen);
  const setOpen = useNavigationStore((s) => s.setPaletteOpen);
  return (
    <CommandDialog
      open={open}
      onOpenChange={setOpen}
      label={translate("common.message.commandPalette")}
      filter={paletteScore}
      description={translate("common.message.switchOrganizationsAndProjectsOrSearchPrs")}
    >
      <PaletteContent />
    </CommandDialog>
  );
}

// Mounted only while the palette is open, so the typed text starts empty each time.
function PaletteContent() {
  const [search, setSearch] = useState("");
  const setOpen = useNavigationStore((s) => s.setPaletteOpen);
  // While a creation's outcome is unresolved, leaving its workspace could lose track of it.
  const locked = useNavigationStore((s) => s.prCreationLocked);
  const accountId = useWorkspaceStore((s) => s.accountId);
  const hydration = useWorkspaceStore((s) => s.hydration);
  const organization = useWorkspaceStore((s) => s.organization);
  const org = useWorkspaceStore((s) => s.org);
  const project = useWorkspaceStore((s) => s.project);
  const ready = hydration === "ready" && accountId !== null;
  const account = accountId ?? "none";

  const organizations = useQuery({ ...organizationsQuery(account), enabled: ready });
  const projects = useQuery({ ...projectsQuery(account, organization ?? undefined), enabled: ready && organization !== null });
  const pullRequests = useQuery(palettePullRequestsQuery(accountId, org, project, ready));

  const orgEntries: OrganizationDto[] = ready && !locked ? (organizations.data ?? []) : [];
  const projectEntries: ProjectDto[] = ready && !locked && organization !== null ? (projects.data ?? []) : [];
  const prEntries: PrListItemDto[] = ready && !locked && project !== null ? (pullRequests.data ?? []) : [];

  const chooseOrganization = (chosen: OrganizationDto) => {
    useWorkspaceStore.getState().selectOrganization(chosen);
    setOpen(false);
  };
  const chooseProject = (chosen: ProjectDto) => {
    const store = useWorkspaceStore.getState();
    store.selectProject(chosen);
    if (store.accountId !== null && store.orgId !== null) void saveWorkspaceSelection(store.accountId, store.orgId, chosen.id);
    setOpen(false);
  };
  const choosePr = (pr: PrListItemDto) => {
    useNavigationStore.getState().openPr({ prId: pr.id, repoId: pr.repoId, project: pr.project });
  };

  // Without typed text every heading stands, also over an empty group. Only an empty group is
  // forced: cmdk leaves the items of a forced group out of its count, so its empty text would show.
  const keepHeading = (entries: readonly unknown[]) => search === "" && entries.length === 0;
  return (
    <>
      <CommandInput
        placeholder={translate("common.message.searchOrganizationsProjectsAndPrs")}
        value={search}
        onValueChange={setSearch}
        autoFocus
      />
      <CommandList>
        <CommandEmpty>{translate("common.message.noResultsFound")}</CommandEmpty>
        <CommandGroup heading="Organization" forceMount={keepHeading(orgEntries)}>
          {orgEntries.map((entry) => (
            <CommandItem key={entry.id} value={`org ${entry.name}`} onSelect={() => chooseOrganization(entry)}>
              <Building2 aria-hidden="true" />
              <span className="truncate">{entry.name}</span>
              {entry.name === org && <CurrentMarker />}
            </CommandItem>
          ))}
        </CommandGroup>
        <CommandSeparator />
        <CommandGroup heading="Project" forceMount={keepHeading(projectEntries)}>
          {projectEntries.map((entry) => (
            <CommandItem key={entry.id} value={`project ${entry.name}`} onSelect={() => chooseProject(entry)}>
              <FolderGit2 aria-hidden="true" />
              <span className="truncate">{entry.name}</span>
              {entry.name === project && <CurrentMarker />}
            </CommandItem>
          ))}
        </CommandGroup>
        <CommandSeparator />
        <CommandGroup heading="Pull Request" forceMount={keepHeading(prEntries)}>
          {prEntries.map((entry) => (
            <CommandItem key={`${entry.repoId}/${entry.id}`} value={`pr #${entry.id} ${entry.title} ${entry.author}`} onSelect={() => choosePr(entry)}>
              <GitPullRequest aria-hidden="true" />
              <span className="truncate">
                <span className="text-muted-foreground">#{entry.id}</span> {entry.title}
              </span>
            </CommandItem>
          ))}
        </CommandGroup>
      </CommandList>
    </>
  );
}
