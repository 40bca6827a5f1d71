import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { launchBrowser, openPage } from "./lib/browser.mjs";
import { buildRun } from "./lib/build_runs.mjs";
import { expectedLists, makeFixture, makePullRequests, ME, ORG, PAT, PROJECT } from "./lib/pr_fixture.mjs";
import { text } from "./lib/texts.mjs";
import { chooseWorkspace, submitPat } from "./lib/workspace.mjs";
import { withWorld } from "./lib/world.mjs";

const API = { id: 1, name: "api-ci" };

const run = (id, status, result) => buildRun(id, API, status, result);

const pullRequests = makePullRequests();
const fixture = {
  ...makeFixture(pullRequests),
  extra: {
    builds: {
      definitions: [{ ...API, path: "\\", queueStatus: "enabled" }],
      runs: [run(101, "completed", "succeeded"), run(102, "completed", "failed")],
    },
  },
};

let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

test("tray popover: the count, the recent pull requests, and one requeue of a failed build", async () => {
  await withWorld(fixture, async ({ fake, start }) => {
    const brinkel = await start();
    const main = await openPage(browser, brinkel.pageUrl());
    const popover = await openPage(browser, brinkel.pageUrl("index.html?view=tray"));
    try {
      // Until the main window hands its workspace over, the popover has none.
      await popover.page.getByText(text("en", "common.message.noWorkspace")).waitFor();

      await submitPat(main.page, "en", { org: ORG, pat: PAT });
      await chooseWorkspace(main.page, "en", { org: ORG, project: PROJECT });

      const assigned = expectedLists(pullRequests).assigned_to_me;
      const awaiting = assigned.filter((pr) => pr.reviewers.some((reviewer) => reviewer.id === ME.id && reviewer.vote === 0));
      assert.ok(awaiting.length > 0 && assigned.length > 5);
      // The popover polls every 30 s and refreshes on the badge's event; the main window's
      // badge count raises it once the workspace is handed over.
      const badge = popover.page.getByLabel(text("en", "common.message.valuePendingReviews", { p0: awaiting.length }));
      await badge.waitFor({ timeout: 90_000 });
      assert.equal((await badge.textContent()).trim(), String(awaiting.length));
      await popover.page.getByText(`${ORG} / ${PROJECT}`).waitFor();

      const recent = popover.page.locator('section[aria-labelledby="tray-pr-heading"] li');
      assert.equal(await recent.count(), 5);
      const shown = await recent.allInnerTexts();
      assigned.slice(0, 5).forEach((pr, index) => assert.ok(shown[index].includes(pr.title), `${shown[index]} / ${pr.title}`));

      const before = (await fake.writes()).length;
      const ipcOf = (command) => (response) =>
        response.url().endsWith("/ipc") && (response.request().postData() ?? "").includes(`"${command}"`);
      // The snapshot is asked again after the requeue; no second requeue may follow it. Both
      // waits start before the click: the snapshot's answer can follow the requeue's at once.
      let requeueAnswered = false;
      const requeued = popover.page.waitForResponse((response) => (requeueAnswered ||= ipcOf("requeue_build")(response)));
      const snapshotAfter = popover.page.waitForResponse((response) => requeueAnswered && ipcOf("get_tray_snapshot")(response));
      await popover.page.getByRole("button", { name: text("en", "common.message.rerunValue", { p0: "api-ci" }) }).click();
      await requeued;
      await snapshotAfter;
      const posts = (await fake.writes()).slice(before).filter((write) => write.method === "POST");
      assert.equal(posts.length, 1, JSON.stringify(posts));
      assert.equal(posts[0].path, `/${ORG}/${PROJECT}/_apis/build/builds`);
      assert.deepEqual(posts[0].body.definition, { id: 1 });
      assert.deepEqual(popover.problems, []);
    } finally {
      await popover.close();
      await main.close();
    }
  });
});
