// One workspace with something in every view, with the texts that push a layout hardest: a
// long pipeline name, a long pull request title, work items of the service's own light colours
// and a numbered list in a description.
import { buildRun } from "./build_runs.mjs";
import { makeFixture, makePullRequests, ME, PROJECT } from "./pr_fixture.mjs";

export const LONG_PIPELINE = { id: 7, name: "storefront-release-candidate-nightly-end-to-end-verification-pipeline" };
const SHORT_PIPELINE = { id: 8, name: "api-ci" };
export const LONG_TITLE_PR = 42;
export const LONG_TITLE = "Move the checkout's payment step onto the new payments service and keep the old path behind a flag until the migration ends";

// The service's own colours for the process of a default project.
const TYPES = [
  { name: "Bug", color: "CC293D", states: ["New", "Active", "Resolved", "Closed"] },
  { name: "Task", color: "F2CB1D", states: ["New", "Active", "Closed"] },
  { name: "User Story", color: "009CCC", states: ["New", "Active", "Closed"] },
];
const CATEGORY = { New: "Proposed", Active: "InProgress", Resolved: "Resolved", Closed: "Completed" };
const STATE_COLOR = { New: "b2b2b2", Active: "007acc", Resolved: "ff9d00", Closed: "339933" };

function workItem(id, type, title, state, changed, description = "<p>No steps yet.</p>") {
  return {
    id,
    rev: 2,
    fields: {
      "System.Title": title,
      "System.WorkItemType": type,
      "System.State": state,
      "System.ChangedDate": changed,
      "System.CreatedDate": "2026-10-01T09:00:00Z",
      "System.TeamProject": PROJECT,
      "System.AssignedTo": { ...ME, uniqueName: "mina@example.com" },
      "System.Description": description,
    },
    relations: [],
    comments: [],
    updates: [],
  };
}

export const NUMBERED_ITEM = 301;

export function viewsFixture() {
  const pullRequests = makePullRequests();
  const long = pullRequests.find((pr) => pr.pullRequestId === LONG_TITLE_PR);
  long.title = LONG_TITLE;
  const base = makeFixture(pullRequests);
  // Creation reads projects by the service's GUIDs; the storefront gets a few feature branches.
  const guids = { "proj-fab-ops": "1f0a0000-7a2b-4c1d-9e3f-000000000001", "proj-mobile": "1f0a0000-7a2b-4c1d-9e3f-000000000002", "proj-web": "1f0a0000-7a2b-4c1d-9e3f-000000000003" };
  for (const organization of base.organizations) organization.projects = organization.projects.map((project) => ({ ...project, id: guids[project.id] }));
  base.repositories = base.repositories.map((repository) => (repository.name === "storefront" ? { ...repository, extraBranches: 3 } : repository));
  const minutesAgo = (n) => new Date(Date.now() - n * 60_000).toISOString();
  base.extra = {
    workItems: {
      types: TYPES.map((type) => ({
        name: type.name,
        color: type.color,
        states: type.states.map((name) => ({ name, color: STATE_COLOR[name], category: CATEGORY[name] })),
      })),
      items: [
        workItem(NUMBERED_ITEM, "Bug", "Checkout fails after the coupon step", "Active", minutesAgo(0), "<p>Steps:</p><ol><li>Add an item</li><li>Apply a coupon</li><li>Pay</li></ol>"),
        workItem(302, "Task", "Write the release notes", "New", minutesAgo(1)),
        workItem(303, "User Story", "Sign in with a passkey", "New", minutesAgo(90)),
        workItem(304, "Task", "Archive the old dashboards", "Active", minutesAgo(60 * 30)),
      ],
    },
    builds: {
      definitions: [
        { ...LONG_PIPELINE, path: "\\Release", queueStatus: "enabled" },
        { ...SHORT_PIPELINE, path: "\\", queueStatus: "enabled" },
      ],
      runs: [
        buildRun(701, LONG_PIPELINE, "completed", "partiallySucceeded"),
        buildRun(801, SHORT_PIPELINE, "completed", "succeeded"),
      ],
      timelines: {},
      logs: {},
    },
  };
  return base;
}
