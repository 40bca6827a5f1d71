// The program's CPU time over 60 idle seconds with 50 watched pipelines polled every 30 seconds
// against the fake service. Two runs, each with its own fake, home and organisation, are measured
// over the same minute, their readings taken in turn, so both see the same machine load; the
// spread between them says how far one reading can be trusted.
// Needs BRINKEL_BIN and FAKE_ADO_BIN, inside tests/tools/private_keyring.sh (sign-ins live there).
import { readFileSync, readdirSync } from "node:fs";
import { execFileSync } from "node:child_process";
import { startBrinkel } from "../../tests/browser/lib/brinkel.mjs";
import { startFakeAdo } from "../../tests/browser/lib/fake_ado.mjs";
import { makeHome } from "../../tests/browser/lib/processes.mjs";

const PIPELINES = 50;
const INTERVAL_SECS = 30;
const MEASURE_MS = 60_000;
const SETTLE_MS = 5_000;
const SAMPLE_MS = 10_000;
const TICKS_PER_SECOND = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }).trim());
const PAT = "pat-for-idle";
const PROJECT = "Web";

function fixture(org) {
  const definitions = [];
  const runs = [];
  for (let id = 1; id <= PIPELINES; id++) {
    const definition = { id, name: `pipeline-${id}` };
    definitions.push({ ...definition, path: "\\", queueStatus: "enabled" });
    runs.push({
      id: 9000 + id,
      buildNumber: `2026.${id}`,
      status: "completed",
      result: id % 7 === 0 ? "failed" : "succeeded",
      sourceBranch: "refs/heads/main",
      sourceVersion: `c0ffee${id}`,
      startTime: "2026-12-15T09:00:00Z",
      finishTime: "2026-12-15T09:04:05Z",
      definition,
    });
  }
  return {
    profile: { id: "u-idle", displayName: "Idle Bench" },
    organizations: [{ id: `org-${org}`, name: org, projects: [{ id: "proj-web", name: PROJECT }] }],
    pats: [PAT],
    repositories: [],
    pullRequests: [],
    extra: { builds: { definitions, runs } },
  };
}

// User plus system CPU seconds of the process, and the context switches of all its threads
// (each voluntary one is a sleep that something ended).
function usage(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  const cpu = (Number(fields[11]) + Number(fields[12])) / TICKS_PER_SECOND;
  let switches = 0;
  for (const task of readdirSync(`/proc/${pid}/task`)) {
    const status = readFileSync(`/proc/${pid}/task/${task}/status`, "utf8");
    switches += Number(/^voluntary_ctxt_switches:\s+(\d+)/m.exec(status)?.[1] ?? 0);
  }
  return { cpu, switches, at: performance.now() };
}

async function ok(brinkel, cmd, args) {
  const answer = await brinkel.ipc(cmd, args);
  if (answer.status !== 200 || !answer.body || "err" in answer.body) throw new Error(`${cmd} failed: ${JSON.stringify(answer.body)}`);
  return answer.body.ok;
}

// One signed-in program watching every pipeline of its own fake.
async function startRun(name) {
  const home = makeHome(`brinkel-idle-${name}-`);
  const org = `idle-${name}`;
  const fake = await startFakeAdo({ home: home.dir, fixture: fixture(org) });
  const brinkel = await startBrinkel({ home: home.dir, endpoints: fake.endpoints });
  await ok(brinkel, "login_with_pat", { org, pat: PAT });
  await ok(brinkel, "set_poll_interval", { seconds: INTERVAL_SECS });
  const targets = Array.from({ length: PIPELINES }, (_, i) => ({ pipelineId: i + 1, branchFilter: null, notifyOnSuccess: true, notifyOnFailure: true }));
  await ok(brinkel, "set_watch_targets", { targets, org, project: PROJECT, branch: null });
  const pid = brinkel.pid;
  return {
    name,
    pid,
    cycles: () => fake.buildListReads(),
    async stop() {
      await brinkel.stop();
      await fake.stop();
      home.remove();
    },
  };
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const runs = [];
try {
  // One after the other: both share the keyring, where the cache's key is made on first use.
  runs.push(await startRun("a"));
  runs.push(await startRun("b"));
  await sleep(SETTLE_MS);
  const first = runs.map((run) => usage(run.pid));
  const cyclesBefore = await Promise.all(runs.map((run) => run.cycles()));
  const last = [...first];
  for (let waited = 0; waited < MEASURE_MS; waited += SAMPLE_MS) {
    await sleep(SAMPLE_MS);
    runs.forEach((run, index) => (last[index] = usage(run.pid)));
  }
  const cyclesAfter = await Promise.all(runs.map((run) => run.cycles()));
  const results = runs.map((run, index) => {
    const seconds = (last[index].at - first[index].at) / 1000;
    const cpu = last[index].cpu - first[index].cpu;
    return { name: run.name, seconds, cpu, share: (100 * cpu) / seconds, wakeups: (last[index].switches - first[index].switches) / seconds, cycles: cyclesAfter[index] - cyclesBefore[index] };
  });
  console.log(`idle CPU, ${PIPELINES} watched pipelines, ${INTERVAL_SECS} s poll interval, ${MEASURE_MS / 1000} s (target: under 0.5 % of one core)`);
  for (const r of results)
    console.log(`  run ${r.name}: ${r.cpu.toFixed(2)} s CPU in ${r.seconds.toFixed(1)} s = ${r.share.toFixed(3)} % of one core, ${r.wakeups.toFixed(2)} voluntary context switches/s, ${r.cycles} poll cycles`);
  const [a, b] = results;
  const mean = (a.share + b.share) / 2;
  console.log(`  spread: ${Math.abs(a.share - b.share).toFixed(3)} points (${mean > 0 ? ((100 * Math.abs(a.share - b.share)) / mean).toFixed(0) : 0} % of the mean ${mean.toFixed(3)} %)`);
} finally {
  for (const run of runs) await run.stop();
}
