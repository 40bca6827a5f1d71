// The program's resident memory after 20 refreshes of a 5,000 pull request list and again
// after a minute of idling, read from /proc/<pid>/status. Two runs, each with its own fake,
// home and organisation, refresh in turn and are read in turn, so both see the same machine
// load; the spread between them says how far one reading can be trusted.
// Needs BRINKEL_BIN and FAKE_ADO_BIN, inside tests/tools/private_keyring.sh (sign-ins live there);
// IDLE_MS shortens the idle minute for a quick look.
import { readFileSync } from "node:fs";
import { startBrinkel } from "../../tests/browser/lib/brinkel.mjs";
import { startFakeAdo } from "../../tests/browser/lib/fake_ado.mjs";
import { makeHome } from "../../tests/browser/lib/processes.mjs";

const PULL_REQUESTS = 5000;
const REFRESHES = 20;
// Refreshes that overlap, as when the page's timer, the sidebar and a press of Refresh meet:
// they land on as many worker threads.
const AT_ONCE = 4;
const IDLE_MS = Number(process.env.IDLE_MS ?? 60_000);
const SAMPLE_MS = 10_000;
const AFTER_REFRESHES_TARGET_MB = 120;
const IDLE_TARGET_MB = 60;
const PAT = "pat-for-memory";
const PROJECT = "Web";
const REPOSITORIES = 37;

const hex = (n, digits) => n.toString(16).padStart(digits, "0").slice(-digits);
const guid = (n) => `${hex(n, 8)}-${hex(n >> 3, 4)}-4${hex(n, 3)}-9${hex(n >> 5, 3)}-${hex(n * 7919, 12)}`;

function identity(org, person) {
  const id = guid(0x5eed0000 + person);
  return {
    displayName: `Developer Number ${person}`,
    _links: { avatar: { href: `https://dev.azure.com/${org}/_apis/GraphProfile/MemberAvatars/aad.${hex(person * 104729, 12).repeat(3)}` } },
    id,
    uniqueName: `developer${person}@contoso.example`,
    imageUrl: `https://dev.azure.com/${org}/_api/_common/identityImage?id=${id}`,
  };
}

// A busy project's list in the service's shape: descriptions, two reviewers, the links and
// commits the program reads past; about 15 MB as the fake serves it.
function fixture(org) {
  const repositories = Array.from({ length: REPOSITORIES }, (_, i) => ({ id: guid(0x7e90 + i), name: `service-${i}`, project: PROJECT }));
  const pullRequests = [];
  for (let i = 0; i < PULL_REQUESTS; i++) {
    const repository = repositories[i % REPOSITORIES];
    const id = 10000 + i;
    const description = [0, 1, 2]
      .map((line) => `- Change ${line} of this pull request touches module ${(i * 7 + line) % 100} and its tests; see "notes" for details.\n`)
      .join("");
    pullRequests.push({
      pullRequestId: id,
      codeReviewId: 20000 + i,
      status: "active",
      createdBy: identity(org, (i * 31) % 500),
      creationDate: new Date(Date.UTC(2026, i % 12, 1 + (i % 28), i % 24, i % 60, (i * 7) % 60)).toISOString(),
      title: `Fix the retry of request batch ${i % 1000} when the service answers 503 (#${i})`,
      description,
      sourceRefName: `refs/heads/feature/task-${(i * 13) % 100000}-improve-caching`,
      targetRefName: "refs/heads/main",
      mergeStatus: ["succeeded", "conflicts", "queued", "notSet"][i % 4],
      isDraft: i % 5 === 0,
      mergeId: guid(0x3e000000 + i),
      repository: { id: repository.id },
      lastMergeSourceCommit: { commitId: hex(i * 2654435761, 8).repeat(5), url: `https://dev.azure.com/${org}/_apis/git/repositories/${repository.id}/commits/${hex(i, 8).repeat(5)}` },
      reviewers: [0, 1].map((r) => ({ ...identity(org, (i * 17 + r * 101) % 500), vote: [10, 5, 0, -5, -10][(i + r) % 5], hasDeclined: false, isFlagged: false, isRequired: r === 0 })),
      url: `https://dev.azure.com/${org}/${PROJECT}/_apis/git/repositories/${repository.id}/pullRequests/${id}`,
      supportsIterations: true,
    });
  }
  return {
    profile: { id: "u-memory", displayName: "Memory Bench" },
    organizations: [{ id: `org-${org}`, name: org, projects: [{ id: "proj-web", name: PROJECT }] }],
    pats: [PAT],
    repositories,
    pullRequests,
  };
}

function residentMb(pid) {
  const status = readFileSync(`/proc/${pid}/status`, "utf8");
  const field = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, "m").exec(status)?.[1] ?? NaN) / 1024;
  return { rss: field("VmRSS"), peak: field("VmHWM"), threads: Number(/^Threads:\s+(\d+)/m.exec(status)?.[1] ?? 0) };
}

async function ok(brinkel, cmd, args) {
  const answer = await brinkel.ipc(cmd, args);
  if (answer.status !== 200 || !answer.body || "err" in answer.body) throw new Error(`${cmd} failed: ${JSON.stringify(answer.body)?.slice(0, 500)}`);
  return answer.body.ok;
}

async function startRun(name) {
  const home = makeHome(`brinkel-memory-${name}-`);
  const org = `memory-${name}`;
  const fake = await startFakeAdo({ home: home.dir, fixture: fixture(org) });
  // The allocator's options of the caller's environment reach the program, to try them.
  const allocator = Object.fromEntries(Object.entries(process.env).filter(([name]) => name.startsWith("MIMALLOC_")));
  const brinkel = await startBrinkel({ home: home.dir, endpoints: fake.endpoints, env: allocator });
  await ok(brinkel, "login_with_pat", { org, pat: PAT });
  return {
    name,
    pid: brinkel.pid,
    refresh: () => ok(brinkel, "refresh_pull_requests", { org, project: PROJECT, filter: "all_active" }),
    async stop() {
      await brinkel.stop();
      await fake.stop();
      home.remove();
    },
  };
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const mb = (value) => `${value.toFixed(1)} MB`;

function spread(label, values, target) {
  const [a, b] = values;
  const mean = (a + b) / 2;
  return `  ${label}: run a ${mb(a)}, run b ${mb(b)}, spread ${mb(Math.abs(a - b))} (${mean > 0 ? ((100 * Math.abs(a - b)) / mean).toFixed(0) : 0} % of the mean ${mb(mean)}); target ${target}`;
}

const runs = [];
try {
  // One after the other: both share the keyring, where the cache's key is made on first use.
  runs.push(await startRun("a"));
  runs.push(await startRun("b"));
  const signedIn = runs.map((run) => residentMb(run.pid));
  for (let i = 0; i < REFRESHES; i += AT_ONCE) {
    for (const run of runs) {
      const lists = await Promise.all(Array.from({ length: AT_ONCE }, () => run.refresh()));
      for (const listed of lists)
        if (listed.length !== PULL_REQUESTS) throw new Error(`run ${run.name} listed ${listed.length} pull requests`);
    }
  }
  const afterRefreshes = runs.map((run) => residentMb(run.pid));
  const idle = [...afterRefreshes];
  for (let waited = 0; waited < IDLE_MS; waited += SAMPLE_MS) {
    await sleep(SAMPLE_MS);
    runs.forEach((run, index) => (idle[index] = residentMb(run.pid)));
  }
  console.log(`resident memory, ${REFRESHES} refreshes (${AT_ONCE} at a time) of a ${PULL_REQUESTS} pull request list, then ${IDLE_MS / 1000} s idle`);
  runs.forEach((run, index) =>
    console.log(`  run ${run.name}: signed in ${mb(signedIn[index].rss)}, after refreshes ${mb(afterRefreshes[index].rss)} (peak ${mb(afterRefreshes[index].peak)}, ${afterRefreshes[index].threads} threads), idle ${mb(idle[index].rss)}`),
  );
  console.log(spread(`after ${REFRESHES} refreshes`, afterRefreshes.map((r) => r.rss), `at most ${AFTER_REFRESHES_TARGET_MB} MB`));
  console.log(spread(`after ${IDLE_MS / 1000} s idle`, idle.map((r) => r.rss), `under ${IDLE_TARGET_MB} MB`));
} finally {
  for (const run of runs) await run.stop();
}
