import type { QueryClient } from "@tanstack/react-query";
import { ApiClient } from "../api/client";
import { useWorkspaceStore } from "../stores/workspace-store";
import { accountQuery } from "./account-queries";
import { PR_FILTER_TABS } from "./pr-filter-tabs";
import { prListQuery } from "./pr-list-queries";
import { readPrList } from "./pr-list-reads";
import { organizationsQuery, projectsQuery, workspaceSelectionQuery } from "./workspace-selection-queries";

// What a returning user's first screen waits for, asked as soon as the script runs, each read
// as soon as the one it needs has answered, instead of one round trip after each render. The
// views ask with the same keys and options, so they find these answers in the cache or on their
// way and nothing is asked twice. The workspace is chosen as its restoration chooses it; a saved
// workspace found whole is restored here at once, so that the first render already shows it
// (anything else, a fallback to be saved or a warning, is left to the restoration).
// `whileListsAreOut` runs once the lists are asked, the one wait long enough for other work:
// the earlier reads come back within a few milliseconds each.
export async function prefetchFirstScreen(client: QueryClient, whileListsAreOut?: () => void): Promise<void> {
  const signedIn = client.fetchQuery(accountQuery);
  // Neither read needs the account's id, only its key does: both go out beside the account's,
  // one round trip sooner, and are kept under its id once it answers. Signed out, they fail
  // unseen and nothing keeps them.
  const savedAnswer = ApiClient.getWorkspaceSelection();
  const organizationsAnswer = ApiClient.listOrganizations();
  for (const answer of [savedAnswer, organizationsAnswer]) answer.catch(() => undefined);
  const account = await signedIn;
  if (!account) return;
  const [saved, organizations] = await Promise.all([
    client.fetchQuery({ ...workspaceSelectionQuery(account.id), queryFn: () => savedAnswer }),
    client.fetchQuery({ ...organizationsQuery(account.id), queryFn: () => organizationsAnswer }),
  ]);
  const savedOrganization = saved ? organizations.find((o) => o.id === saved.organizationId) : undefined;
  const organization = savedOrganization ?? organizations[0];
  if (!organization) return;
  const projects = await client.fetchQuery(projectsQuery(account.id, organization));
  const savedProject = savedOrganization ? projects.find((p) => p.id === saved?.projectId) : undefined;
  const project = savedProject ?? projects[0];
  if (!project) return;
  const store = useWorkspaceStore.getState();
  if (savedProject && store.hydration === "idle") {
    store.beginHydration(account.id);
    store.finishHydration(organization, savedProject);
  }
  const source = { kind: "project", org: organization.name, project: project.name } as const;
  // Asked together, and the first screen drawn once with all three: the stored lists answer at
  // once, and the tabs not shown, asked after the shown one, would answer in the middle of that
  // first drawing.
  const lists = Promise.all(
    PR_FILTER_TABS.map(({ filter }) =>
      client.prefetchQuery({
        ...prListQuery(source, filter, { enabled: true, polling: false }),
        queryFn: ({ client: owner, signal }) => readPrList(owner, source, filter, signal, { together: true }),
      }),
    ),
  );
  whileListsAreOut?.();
  await lists;
}
