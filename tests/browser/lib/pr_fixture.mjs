// A workspace with three repositories and 150 pull requests in the service's own shape, and
// the lists a user should see of it, worked out from the same data.

export const ME = { id: "u-mina", displayName: "Mina Park" };
const OTHERS = [
  { id: "u-jun", displayName: "Jun Seo" },
  { id: "u-ada", displayName: "Ada Byrne" },
  { id: "u-li", displayName: "Li Wei" },
];
export const PAT = "pat-for-contoso";
export const ORG = "contoso";
export const PROJECT = "Web";

export const REPOSITORIES = [
  { id: "3f1c0a5e-0001-4c1b-9c61-aa0000000001", name: "storefront", project: PROJECT },
  { id: "3f1c0a5e-0002-4c1b-9c61-aa0000000002", name: "payments-api", project: PROJECT },
  { id: "3f1c0a5e-0003-4c1b-9c61-aa0000000003", name: "design-system", project: PROJECT },
];
// Another project's repository: none of its pull requests may show in the project above.
const ELSEWHERE = { id: "3f1c0a5e-0009-4c1b-9c61-aa0000000009", name: "mobile-app", project: "Mobile" };

const BASE_TIME = Date.parse("2026-11-02T09:00:00Z");

function pullRequest(id, repository, { status, creator, reviewers, draft }) {
  return {
    pullRequestId: id,
    title: `${["Fix", "Add", "Refactor", "Speed up"][id % 4]} ${repository.name} change ${id}`,
    description: `Change ${id} of ${repository.name}.`,
    status,
    createdBy: creator,
    creationDate: new Date(BASE_TIME + id * 3_600_000).toISOString(),
    sourceRefName: `refs/heads/feature/change-${id}`,
    targetRefName: "refs/heads/main",
    repository: { id: repository.id },
    reviewers: reviewers.map((reviewer) => ({ ...reviewer, vote: reviewer.vote ?? 0, isRequired: false })),
    mergeStatus: "succeeded",
    isDraft: draft,
    lastMergeSourceCommit: { commitId: `${id.toString(16).padStart(8, "0")}${"a".repeat(32)}` },
  };
}

// Spread over the three repositories: some completed or abandoned, a quarter created by me,
// a third asking me for a review (some of those already voted on).
export function makePullRequests() {
  const all = [];
  for (let id = 1; id <= 150; id++) {
    const repository = REPOSITORIES[id % 3];
    const status = id % 10 === 0 ? "completed" : id % 17 === 0 ? "abandoned" : "active";
    const creator = id % 4 === 0 ? ME : OTHERS[id % 3];
    const reviewers = [OTHERS[(id + 1) % 3]];
    if (id % 3 === 0 && creator !== ME) reviewers.push({ ...ME, vote: id % 9 === 0 ? 10 : 0 });
    all.push(pullRequest(id, repository, { status, creator, reviewers, draft: id % 11 === 0 }));
  }
  for (let id = 901; id <= 905; id++) {
    all.push(pullRequest(id, ELSEWHERE, { status: "active", creator: ME, reviewers: [ME], draft: false }));
  }
  return all;
}

export function makeFixture(pullRequests) {
  return {
    profile: ME,
    organizations: [
      { id: "org-fabrikam", name: "fabrikam", projects: [{ id: "proj-fab-ops", name: "Operations" }] },
      {
        id: "org-contoso",
        name: ORG,
        projects: [
          { id: "proj-mobile", name: "Mobile" },
          { id: "proj-web", name: PROJECT },
        ],
      },
    ],
    pats: [PAT],
    repositories: [...REPOSITORIES, ELSEWHERE],
    pullRequests,
  };
}

const inProject = (pr) => REPOSITORIES.some((repository) => repository.id === pr.repository.id);
const active = (pr) => pr.status === "active";

// What each tab should hold, newest first.
export function expectedLists(pullRequests) {
  const shown = pullRequests.filter((pr) => inProject(pr) && active(pr)).sort((a, b) => b.pullRequestId - a.pullRequestId);
  return {
    assigned_to_me: shown.filter((pr) => pr.reviewers.some((reviewer) => reviewer.id === ME.id)),
    created_by_me: shown.filter((pr) => pr.createdBy.id === ME.id),
    all_active: shown,
  };
}

export function repositoryOf(pr) {
  return [...REPOSITORIES, ELSEWHERE].find((repository) => repository.id === pr.repository.id);
}
