// The fake Azure DevOps, profile and sign-in server of the C++ tests, as a process.
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { spawnAnnouncing, stopProcess } from "./processes.mjs";

// `port` brings a stopped fake back where the program knew it.
export async function startFakeAdo({ home, fixture, port }) {
  const bin = process.env.FAKE_ADO_BIN;
  if (!bin) throw new Error("FAKE_ADO_BIN is not set; run the browser tests through ctest");
  const args = [];
  if (fixture) {
    const path = join(home, "fake-ado.json");
    writeFileSync(path, JSON.stringify(fixture));
    args.push(path);
  }
  const env = { PATH: process.env.PATH, ...(port ? { FAKE_ADO_PORT: String(port) } : {}) };
  const run = spawnAnnouncing(bin, args, { env, name: "FAKE_ADO_URL" });
  const base = (await run.announced).replace(/\/$/, "");
  const flip = async (name, body) => {
    const response = await fetch(`${base}/_fake/${name}`, {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify(body),
    });
    if (response.status !== 204) throw new Error(`the fake refused the switch: ${response.status} ${await response.text()}`);
  };
  const listReads = async (kind) => {
    const response = await fetch(`${base}/_fake/list-reads/${kind}`);
    if (!response.ok) throw new Error(`the fake did not count its ${kind} list reads: ${response.status}`);
    return (await response.json()).count;
  };
  return {
    base,
    port: Number(new URL(base).port),
    endpoints: { organization_base: `${base}/`, profile_base: base, authority: base },
    // Adds a pull request (in the service's shape) or replaces the one with its id.
    async putPullRequest(pullRequest) {
      const response = await fetch(`${base}/_fake/pullrequests`, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify(pullRequest),
      });
      if (response.status !== 204) throw new Error(`the fake refused the pull request: ${response.status} ${await response.text()}`);
    },
    // Adds a build run (in the service's shape) or replaces the one with its id.
    async putBuild(run) {
      const response = await fetch(`${base}/_fake/builds`, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify(run),
      });
      if (response.status !== 204) throw new Error(`the fake refused the run: ${response.status} ${await response.text()}`);
    },
    // Every POST, PUT, PATCH and DELETE the program sent, oldest first: {method, path, query, body}.
    async writes() {
      const response = await fetch(`${base}/_fake/writes`);
      if (!response.ok) throw new Error(`the fake did not list its writes: ${response.status}`);
      return response.json();
    },
    // How many times the program listed a project's builds (once per poll cycle).
    buildListReads: () => listReads("builds"),
    // How many pull request lists the program fetched.
    pullRequestListReads: () => listReads("pull-requests"),
    async clearWrites() {
      const response = await fetch(`${base}/_fake/writes`, { method: "DELETE" });
      if (response.status !== 204) throw new Error(`the fake did not clear its writes: ${response.status}`);
    },
    // While on, completing the pull request answers a merge conflict.
    setCompletionConflict: (pullRequestId, conflict) => flip("completion-conflicts", { pullRequestId, conflict }),
    // While on, a vote on the pull request is recorded and then answered with a 500.
    setVoteFailure: (pullRequestId, fail) => flip("vote-failures", { pullRequestId, fail }),
    // While on, a write whose path matches `path` (a pattern) is carried out and its connection
    // closed unanswered; `connection` "kept-alive" or "fresh". `null` turns it off.
    setLostAnswer: (path, connection = "kept-alive") => flip("lost-answers", { path, connection }),
    // While on, the next pull request creation is carried out and then answered with a 503.
    setCreationFailure: (fail) => flip("creation-failures", { fail }),
    stderr: run.stderr,
    stop: () => stopProcess(run.child),
  };
}
