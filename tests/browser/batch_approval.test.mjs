import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { launchBrowser, openPage } from "./lib/browser.mjs";
import { makeFixture, ME, ORG, PAT, PROJECT, REPOSITORIES } from "./lib/pr_fixture.mjs";
import { text } from "./lib/texts.mjs";
import { chooseWorkspace, submitPat } from "./lib/workspace.mjs";
import { withWorld } from "./lib/world.mjs";

const REPOSITORY = REPOSITORIES[0];
const AUTHOR = { id: "u-jun", displayName: "Jun Seo" };

// Three active pull requests that wait for my vote.
const PULL_REQUESTS = [1, 2, 3].map((id) => ({
  pullRequestId: id,
  title: `Batch change ${id}`,
  status: "active",
  createdBy: AUTHOR,
  creationDate: new Date(Date.parse("2026-11-02T09:00:00Z") + id * 3_600_000).toISOString(),
  sourceRefName: `refs/heads/feature/batch-${id}`,
  targetRefName: "refs/heads/main",
  repository: { id: REPOSITORY.id },
  reviewers: [{ ...ME, vote: 0, isRequired: false }],
  mergeStatus: "succeeded",
  isDraft: false,
  lastMergeSourceCommit: { commitId: `${id.toString(16).padStart(8, "0")}${"b".repeat(32)}` },
}));

let browser;

before(async () => {
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
});

const cardName = (pr) => text("en", "pr.cardAccessibleName", { p0: pr.pullRequestId, p1: pr.title, p2: REPOSITORY.name });

async function waitForSavedSelection(brinkel) {
  for (let attempt = 0; attempt < 100; attempt++) {
    const { body } = await brinkel.ipc("get_workspace_selection");
    if (body?.ok?.projectId === "proj-web") return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  assert.fail("the workspace selection was not saved");
}

async function openDetail(page, pr) {
  await page.getByRole("button", { name: cardName(pr) }).click();
  const box = page.locator("#pr-comment");
  await box.waitFor();
  return box;
}

test("a batch approves three pull requests, verifies the uncertain one and never votes twice; presets fill the comment box", async () => {
  await withWorld(makeFixture(PULL_REQUESTS), async ({ fake, start }) => {
    let brinkel = await start();
    let opened = await openPage(browser, brinkel.pageUrl());
    const { page } = opened;
    await submitPat(page, "en", { org: ORG, pat: PAT });
    await chooseWorkspace(page, "en", { org: ORG, project: PROJECT });
    for (const pr of PULL_REQUESTS) await page.getByRole("button", { name: cardName(pr) }).waitFor();
    await waitForSavedSelection(brinkel);

    // Select the three and confirm; the second vote is recorded but answered with a 500.
    await fake.setVoteFailure(2, true);
    await page.getByRole("button", { name: text("en", "common.message.selectPrs") }).click();
    for (const pr of PULL_REQUESTS) {
      await page
        .getByRole("checkbox", { name: text("en", "common.message.selectValuePrValueValue", { p0: REPOSITORY.name, p1: pr.pullRequestId, p2: pr.title }) })
        .check();
    }
    await page.getByRole("button", { name: text("en", "pr.approveCount", { count: 3 }) }).click();
    const dialog = page.getByRole("dialog");
    const confirm = dialog.getByRole("button", { name: text("en", "batch.confirmCount", { count: 3 }) });
    await page.waitForFunction((button) => !button.disabled, await confirm.elementHandle());
    await confirm.click();

    const results = page.getByRole("region", { name: text("en", "common.message.batchApprovalResults") });
    const summary = text("en", "batch.resultSummary", { settled: 3, total: 3, approved: 2, failed: 0, unknown: 1, notSent: 0 });
    await results.getByRole("status").filter({ hasText: summary }).waitFor({ timeout: 30_000 });
    const second = results.locator('li[data-batch-item="2"]');
    assert.equal(await second.getAttribute("data-batch-status"), "needsVerification");
    assert.match(await second.innerText(), new RegExp(text("en", "common.message.verificationRequired")));
    assert.match(await second.innerText(), new RegExp(text("en", "batch.unknown").replace(/\./g, "\\.")));

    // Verifying finds the vote the server kept.
    await results.getByRole("button", { name: text("en", "common.message.verifyResults") }).click();
    await results.locator('li[data-batch-item="2"][data-batch-status="alreadyApproved"]').waitFor();
    assert.match(await second.innerText(), new RegExp(text("en", "common.message.approvalVerified")));

    const votes = (await fake.writes()).filter((write) => write.method === "PUT" && write.path.includes("/reviewers/"));
    assert.equal(votes.length, 3, JSON.stringify(votes));
    assert.equal(new Set(votes.map((vote) => vote.path)).size, 3, "each pull request got one vote");
    assert.ok(votes.every((vote) => vote.body.vote === 10));

    // Presets: "/lg" offers LGTM and Enter inserts it; a preset of my own is saved.
    await results.getByRole("button", { name: text("en", "common.message.closeResults") }).click();
    let box = await openDetail(page, PULL_REQUESTS[0]);
    await box.click();
    await box.pressSequentially("/lg");
    await page.getByRole("option", { name: /LGTM 👍/ }).waitFor();
    await box.press("Enter");
    assert.equal(await box.inputValue(), "LGTM 👍");

    await page.getByRole("button", { name: text("en", "common.message.quickComments") }).click();
    const manager = page.getByRole("region", { name: text("en", "common.message.quickComments") });
    await manager.getByLabel(text("en", "common.message.alias")).fill("shipit");
    await manager.getByLabel(text("en", "common.message.name")).fill("Ship it");
    await manager.getByLabel(text("en", "common.message.body")).fill("Ship it, thanks!");
    await manager.getByRole("button", { name: text("en", "common.message.save") }).click();
    await manager.getByText("/shipit").waitFor();
    await opened.close();
    await brinkel.stop();

    // After a restart the preset is still offered.
    brinkel = await start();
    opened = await openPage(browser, brinkel.pageUrl());
    box = await openDetail(opened.page, PULL_REQUESTS[0]);
    await box.click();
    await box.pressSequentially("/ship");
    await opened.page.getByRole("option", { name: /Ship it, thanks!/ }).waitFor();
    await box.press("Enter");
    assert.equal(await box.inputValue(), "Ship it, thanks!");
    await opened.close();
  });
});
