import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { accessibilityViolations } from "./lib/audit.mjs";
import { buildRun } from "./lib/build_runs.mjs";
import { launchBrowser, openPage } from "./lib/browser.mjs";
import { startNotificationRecorder } from "./lib/notifications.mjs";
import { makeFixture, makePullRequests, ME, ORG, PAT, PROJECT, REPOSITORIES } from "./lib/pr_fixture.mjs";
import { withSignedInPage } from "./lib/signed_in.mjs";
import { text } from "./lib/texts.mjs";
import { chooseWorkspace, submitPat } from "./lib/workspace.mjs";
import { withWorld } from "./lib/world.mjs";

// 52 characters of base32, the shape of a personal access token.
const PLANTED_PAT = "k7x2m4q6w3e5r6t7y2u3i4o5p6a7s2d3f4g5h6j7k2l3z4x5c6v7";

const run = buildRun;

const API = { id: 1, name: "api-ci" };
const WEB = { id: 2, name: "web-deploy" };

function record(id, parentId, type, name, state, result, extra = {}) {
  return { id, ...(parentId ? { parentId } : {}), type, name, state, ...(result ? { result } : {}), ...extra };
}

function buildsFixture() {
  return {
    definitions: [
      { ...API, path: "\\Services", queueStatus: "enabled" },
      { ...WEB, path: "\\", queueStatus: "enabled" },
    ],
    runs: [
      run(101, API, "completed", "succeeded"),
      run(102, API, "completed", "failed"),
      run(201, WEB, "inProgress", null),
    ],
    timelines: {
      102: [
        record("s-build", null, "Stage", "Build", "completed", "failed", { order: 1 }),
        record("j-linux", "s-build", "Job", "Linux", "completed", "failed", { order: 1 }),
        record("t-tests", "j-linux", "Task", "Run tests", "completed", "failed", { order: 2, log: { id: 5 } }),
        record("t-restore", "j-linux", "Task", "Restore", "completed", "succeeded", { order: 1 }),
      ],
      201: [
        record("s-deploy", null, "Stage", "Deploy", "inProgress", null, { order: 1 }),
        record("j-ship", "s-deploy", "Job", "Ship", "inProgress", null, { order: 1 }),
      ],
    },
    logs: {
      102: {
        5: ["Starting tests", "connecting with password=hunter2 to db", `using token ${PLANTED_PAT}`, "1 test failed"].join("\n"),
      },
    },
  };
}

let browser;

before(async () => {
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
});

// Collects the `build-status-changed` events the page's own connection receives.
async function listenForBuildEvents(page, token) {
  await page.evaluate(async (bearer) => {
    window.__buildEvents = [];
    const response = await fetch("/events?window=main", { headers: { Authorization: `Bearer ${bearer}` } });
    const reader = response.body.getReader();
    const decoder = new TextDecoder();
    let buffer = "";
    (async () => {
      for (;;) {
        const { value, done } = await reader.read();
        if (done) return;
        buffer += decoder.decode(value, { stream: true });
        let end;
        while ((end = buffer.indexOf("\n\n")) >= 0) {
          const frame = buffer.slice(0, end);
          buffer = buffer.slice(end + 2);
          const event = /^event: (.*)$/m.exec(frame)?.[1];
          const data = /^data: (.*)$/m.exec(frame)?.[1];
          if (event === "build-status-changed" && data) window.__buildEvents.push(JSON.parse(data));
        }
      }
    })();
  }, token);
}

test("pipelines: latest results, history, stages, a masked failure log, one rerun and a watched failure", async () => {
  const fixture = { ...makeFixture([]), extra: { builds: buildsFixture() } };
  await withWorld(fixture, async ({ home, fake, start }) => {
    const recorder = await startNotificationRecorder(join(home.dir, "notifications.jsonl"));
    let opened;
    try {
      const brinkel = await start();
      opened = await openPage(browser, brinkel.pageUrl());
      const { page } = opened;
      await listenForBuildEvents(page, brinkel.token);
      await submitPat(page, "en", { org: ORG, pat: PAT });
      await chooseWorkspace(page, "en", { org: ORG, project: PROJECT });
      await page.locator("#workspace-sidebar").getByRole("button", { name: "Pipelines" }).click();

      // The overview: each pipeline with its latest result, the running one with its current stage.
      const apiCard = page.locator('[data-testid="pipeline-card"][data-pipeline-id="1"]');
      const webCard = page.locator('[data-testid="pipeline-card"][data-pipeline-id="2"]');
      await apiCard.getByTestId("run-state").filter({ hasText: text("en", "common.message.failed") }).waitFor();
      await webCard.getByTestId("run-state").filter({ hasText: text("en", "common.message.running") }).waitFor();
      await webCard.getByRole("status", { name: text("en", "common.message.currentStageValue", { p0: "Deploy › Ship" }) }).waitFor();
      assert.equal(await page.getByRole("heading", { level: 1 }).textContent(), "Pipelines");

      // The run history and the failed run's stage tree.
      await page.getByRole("button", { name: `api-ci ${text("en", "common.message.detailsVariant2")}` }).click();
      const runs = page.getByTestId("run-card");
      await runs.first().waitFor();
      assert.deepEqual(await runs.evaluateAll((cards) => cards.map((card) => card.dataset.runId)), ["102", "101"]);
      const failed = page.locator('[data-testid="run-card"][data-run-id="102"]');
      await failed.getByRole("button", { name: text("en", "common.message.runStages") }).click();
      const task = failed.locator('[data-record-id="t-tests"]');
      await task.getByTestId("stage-state").filter({ hasText: text("en", "common.message.failed") }).waitFor();
      await task.getByRole("button", { name: text("en", "common.message.viewErrorLog") }).click();
      const lines = task.getByTestId("failure-log-lines");
      await lines.waitFor();
      const shown = await lines.textContent();
      assert.match(shown, /password=\[REDACTED\]/);
      assert.match(shown, /using token \[REDACTED\]/);
      assert.ok(!shown.includes("hunter2"), shown);
      assert.ok(!shown.includes(PLANTED_PAT), shown);
      await task.getByText(text("en", "common.message.credentialRedactionApplied"), { exact: false }).waitFor();

      // Rerun: exactly one POST, and the new run shows in the history.
      const before = (await fake.writes()).length;
      await failed.getByRole("button", { name: text("en", "common.message.rerunValue", { p0: "api-ci" }) }).click();
      await page.locator('[data-testid="run-card"][data-run-id="202"]').waitFor({ timeout: 30_000 });
      const posts = (await fake.writes()).slice(before).filter((write) => write.method === "POST");
      assert.equal(posts.length, 1, JSON.stringify(posts));
      assert.equal(posts[0].path, `/${ORG}/${PROJECT}/_apis/build/builds`);
      assert.deepEqual(posts[0].body.definition, { id: 1 });

      // The watched running build fails on the service: the poll loop tells the page and the desktop.
      // A fixed interval keeps the wait short whether or not the headless window counts as focused.
      assert.equal((await brinkel.ipc("set_poll_interval", { seconds: 30 })).status, 200);
      await fake.putBuild(run(201, WEB, "completed", "failed"));
      await page.waitForFunction(
        () => window.__buildEvents.some((event) => event.id === 201 && event.result === "failed"),
        null,
        { timeout: 120_000 },
      );
      const calls = recorder.calls().filter((call) => call.summary.includes("web-deploy"));
      assert.deepEqual(
        calls.map((call) => call.summary),
        ["Build failed · web-deploy"],
      );
    } catch (error) {
      const shown = await opened?.page.locator("main").innerText().catch(() => "");
      if (shown) error.message += `\n--- the page ---\n${shown.slice(0, 3000)}`;
      throw error;
    } finally {
      await opened?.close();
      recorder.stop();
    }
  });
});

test("run history: my branches only keeps the runs of my pull requests' branches; a deletion asks first and is sent once", async () => {
  const pullRequests = makePullRequests();
  const inProject = (pr) => pr.status === "active" && REPOSITORIES.some((repository) => repository.id === pr.repository.id);
  const mine = pullRequests.find((pr) => inProject(pr) && pr.createdBy.id === ME.id);
  const theirs = pullRequests.find((pr) => inProject(pr) && pr.createdBy.id !== ME.id);
  const branch = (pr) => pr.sourceRefName.replace("refs/heads/", "");
  const builds = {
    definitions: [{ ...API, path: "\\", queueStatus: "enabled" }],
    runs: [
      run(301, API, "completed", "succeeded", { sourceBranch: mine.sourceRefName }),
      run(302, API, "completed", "failed", { sourceBranch: theirs.sourceRefName }),
      run(303, API, "completed", "succeeded"),
    ],
  };
  await withWorld({ ...makeFixture(pullRequests), extra: { builds } }, async ({ fake, start }) => {
    const brinkel = await start();
    const opened = await openPage(browser, brinkel.pageUrl());
    try {
      const { page } = opened;
      await submitPat(page, "en", { org: ORG, pat: PAT });
      await chooseWorkspace(page, "en", { org: ORG, project: PROJECT });
      await page.locator("#workspace-sidebar").getByRole("button", { name: "Pipelines" }).click();
      await page.getByRole("button", { name: `api-ci ${text("en", "common.message.detailsVariant2")}` }).click();
      const cards = page.getByTestId("run-card");
      const shownRuns = () => cards.evaluateAll((all) => all.map((card) => card.dataset.runId).sort());
      const waitForRuns = (ids) =>
        page.waitForFunction((want) => [...document.querySelectorAll('[data-testid="run-card"]')].map((card) => card.dataset.runId).sort().join() === want, ids.join());
      await waitForRuns(["301", "302", "303"]);

      // Only the run of the branch of my own pull request stays; turning the filter off brings the rest back.
      const onlyMine = page.getByRole("switch", { name: text("en", "common.message.myBranchesOnly") });
      await onlyMine.click();
      await page.getByText(text("en", "common.message.showsOnlyBranchesFromYourPrsAmongTheLatest20Runs")).waitFor();
      await waitForRuns(["301"]);
      assert.ok((await cards.first().innerText()).includes(branch(mine)));
      await onlyMine.click();
      await waitForRuns(["301", "302", "303"]);

      // Cancel sends nothing.
      await fake.clearWrites();
      const deleteButton = page.getByRole("button", { name: text("en", "pipeline.deleteRunLabel", { number: "2026.302" }) });
      const dialog = page.getByRole("alertdialog");
      await deleteButton.click();
      await dialog.getByText(text("en", "pipeline.deleteRunTitle")).waitFor();
      await dialog.getByRole("button", { name: text("en", "common.message.cancel") }).click();
      await dialog.waitFor({ state: "detached" });
      assert.deepEqual(await fake.writes(), []);

      // Confirm sends exactly one DELETE, and the run leaves the history.
      await deleteButton.click();
      await dialog.getByRole("button", { name: text("en", "common.message.delete"), exact: true }).click();
      await page.getByRole("status").filter({ hasText: text("en", "pipeline.deletedRun", { number: "2026.302" }) }).waitFor();
      await waitForRuns(["301", "303"]);
      const writes = await fake.writes();
      assert.deepEqual(
        writes.map((write) => [write.method, write.path]),
        [["DELETE", `/${ORG}/${PROJECT}/_apis/build/builds/302`]],
      );
      assert.deepEqual(await shownRuns(), ["301", "303"]);
    } catch (error) {
      const shown = await opened.page.locator("main").innerText().catch(() => "");
      if (shown) error.message += `\n--- the page ---\n${shown.slice(0, 3000)}`;
      throw error;
    } finally {
      await opened.close();
    }
  });
});

test("a long pipeline overview holds only the cards near the view, Tab reaches its last card, and it passes the audit", async () => {
  const definitions = Array.from({ length: 300 }, (_, index) => ({ id: 1000 + index, name: `pipeline-${String(index + 1).padStart(3, "0")}`, path: "\\", queueStatus: "enabled" }));
  const builds = {
    definitions,
    runs: definitions.map((definition, index) => buildRun(50_000 + index, { id: definition.id, name: definition.name }, "completed", "succeeded")),
    timelines: {},
    logs: {},
  };
  await withWorld({ ...makeFixture([]), extra: { builds } }, async ({ start }) => {
    const brinkel = await start();
    const opened = await openPage(browser, brinkel.pageUrl());
    const { page } = opened;
    await submitPat(page, "en", { org: ORG, pat: PAT });
    await chooseWorkspace(page, "en", { org: ORG, project: PROJECT });
    await page.locator("#workspace-sidebar").getByRole("button", { name: "Pipelines" }).click();
    const grid = page.getByTestId("pipeline-overview-grid");
    const cards = grid.getByTestId("pipeline-card");
    await cards.first().waitFor();
    assert.ok((await cards.count()) < 100, `${await cards.count()} cards in the page`);

    // Tab by Tab from the first card's name to the last card, each press landing in the grid.
    await cards.first().getByRole("button", { name: "pipeline-001", exact: true }).focus();
    const where = () =>
      page.evaluate(() => ({
        inGrid: Boolean(document.activeElement?.closest('[data-testid="pipeline-overview-grid"]')),
        card: document.activeElement?.closest("[data-pipeline-id]")?.getAttribute("data-pipeline-id"),
      }));
    const last = String(definitions.at(-1).id);
    let now = await where();
    for (let presses = 0; now.card !== last; presses += 1) {
      assert.ok(presses < 4 * definitions.length, "Tab never reached the last card");
      await page.keyboard.press("Tab");
      now = await where();
      assert.ok(now.inGrid, `press ${presses + 1} left the grid`);
    }
    assert.ok((await cards.count()) < 100);
    assert.deepEqual(await accessibilityViolations(page), []);
    assert.deepEqual(opened.problems, []);
    await opened.close();
  });
});

// The animations the page runs (spinners, pulses, skeletons), and how many are still going.
const runningAnimations = (page) =>
  page.evaluate(() => document.getAnimations().filter((animation) => animation.playState === "running").map((animation) => animation.effect?.target?.getAttribute?.("class") ?? ""));

// Waits for every animation to end; one that loops never does.
async function comeToRest(page, where) {
  const ended = await page
    .waitForFunction(() => document.getAnimations().every((animation) => animation.playState !== "running"), null, { timeout: 15_000 })
    .then(() => true, () => false);
  assert.ok(ended, `${where}: animations still running after 15 s: ${JSON.stringify(await runningAnimations(page))}`);
}

// With compositing off, each frame of an animation is painted in software for as long as the
// window is shown: a running build's indicators turn a few times, then rest, still on the screen.
test("a running build's spinners and the sidebar's running ring come to rest and stay shown", async () => {
  const fixture = { ...makeFixture([]), extra: { builds: buildsFixture() } };
  await withSignedInPage(browser, fixture, {}, async ({ page }) => {
    await page.locator("#workspace-sidebar").getByRole("button", { name: /^Pipelines/ }).click();
    const webCard = page.locator('[data-testid="pipeline-card"][data-pipeline-id="2"]');
    await webCard.getByRole("status", { name: text("en", "common.message.currentStageValue", { p0: "Deploy › Ship" }) }).waitFor();
    assert.ok((await runningAnimations(page)).length > 0, "the running build's indicators move when they appear");
    await comeToRest(page, "the overview");
    await page.getByTestId("sidebar-running-ring").waitFor();
    await webCard.getByTestId("run-state").locator("svg").waitFor();

    await page.getByRole("button", { name: `web-deploy ${text("en", "common.message.detailsVariant2")}` }).click();
    await page.locator('[data-testid="run-card"][data-run-id="201"]').waitFor();
    await page.locator('[data-record-id="j-ship"]').waitFor();
    await comeToRest(page, "the run history with the running run's stages");
  });
});
