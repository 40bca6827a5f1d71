import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { launchBrowser, openPage } from "./lib/browser.mjs";
import { makeFixture, makePullRequests, ME, ORG, PAT, PROJECT, repositoryOf } from "./lib/pr_fixture.mjs";
import { text } from "./lib/texts.mjs";
import { chooseWorkspace, submitPat, waitForSavedSelection } from "./lib/workspace.mjs";
import { withWorld } from "./lib/world.mjs";

// A small workspace: pull requests 6 and 3 ask me for a review, 9 has my approval already. The
// list holds them newest first, so completing 6 moves on to 3.
const pullRequests = makePullRequests().filter((pr) => pr.pullRequestId <= 12);
const REVIEWED = pullRequests.find((pr) => pr.pullRequestId === 6);
const CONFLICTED = pullRequests.find((pr) => pr.pullRequestId === 3);
// The fake's review of every pull request, in the order the service sends the changes.
const FILES = ["src/checkout/cart.ts", "src/checkout/payment/card_form.tsx", "docs/legacy/checkout.md", "src/shared/format.ts"];

const en = (key, args) => text("en", key, args);
const msg = (key, args) => en(`common.message.${key}`, args);

let browser;

before(async () => {
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
});

function cardName(pr) {
  return en("pr.cardAccessibleName", { p0: pr.pullRequestId, p1: pr.title, p2: repositoryOf(pr).name });
}

function card(page, pr) {
  // The list item that holds the card's open control.
  return page.getByRole("listitem").filter({ has: page.locator(`[data-pr-key="${pr.repository.id}:${pr.pullRequestId}"]`) });
}

function fileRow(page, path) {
  return page.locator(`button[data-file-path="${path}"]`);
}

// Resolves with the answer of the next call of `command` the page makes.
function nextAnswer(page, command) {
  return page.waitForResponse((response) => response.url().endsWith("/ipc") && (response.request().postData() ?? "").includes(`"cmd":"${command}"`));
}

async function openFromList(page, pr) {
  await page.getByRole("tab", { name: new RegExp(`^${msg("assignedToMe")}`) }).click();
  await card(page, pr).click();
  await page.getByRole("heading", { name: `#${pr.pullRequestId} ${pr.title}`, exact: true }).waitFor();
}

// Opens the pull request in a fresh page, where the detail reads its review progress; answers that.
async function openReadingProgress(page, pr) {
  const progress = nextAnswer(page, "get_pr_review_progress");
  await openFromList(page, pr);
  return (await (await progress).json()).ok;
}

async function backToList(page) {
  await page.getByRole("button", { name: msg("backToList") }).click();
  await card(page, REVIEWED).waitFor();
}

function reviewedHeading(viewed) {
  return `${msg("changedFilesVariant2")}${FILES.length}${msg("reviewed")} ${viewed} / ${FILES.length}`;
}

// Space marks the selected file viewed; the next mark waits until the save has answered.
async function markSelectedViewed(page, path) {
  const saved = nextAnswer(page, "set_pr_review_progress");
  await page.keyboard.press("Space");
  const answer = await (await saved).json();
  assert.ok(answer.ok?.viewedPaths.includes(path), JSON.stringify(answer));
  assert.equal(answer.ok.persisted, true, "the cache keeps the marks");
  assert.equal(await fileRow(page, path).getAttribute("aria-pressed"), "true");
}

async function expectTreeAndDiff(page) {
  const tree = page.getByRole("list", { name: msg("changedFiles"), exact: true });
  for (const path of FILES) await fileRow(page, path).waitFor();
  // The single-directory chain shows as one row.
  await tree.getByText("docs/legacy", { exact: true }).waitFor();
  assert.equal(await fileRow(page, FILES[0]).getAttribute("aria-current"), "true", "the first sent file is chosen");

  const added = page.getByTestId("diff-line-added");
  const deleted = page.getByTestId("diff-line-deleted");
  await added.filter({ hasText: "+  discount?: number;" }).waitFor();
  await deleted.filter({ hasText: "-  let total = 0;" }).waitFor();
  // The file's counts come from the diff just read; a file not read yet shows none.
  const counts = (path) => fileRow(page, path).locator("[data-testid^='file-']").allTextContents();
  assert.deepEqual(await counts(FILES[0]), [`+${await added.count()}`, `-${await deleted.count()}`]);
  assert.deepEqual(await counts(FILES[3]), []);
}

test("a reviewer reads, marks, discusses, approves and completes a pull request; a conflicting one says so", async () => {
  const note = msg("withCacheDisabledViewedProgressIsKeptOnlyForThisSession");
  await withWorld(makeFixture(pullRequests), async ({ fake, start }) => {
    let brinkel = await start();
    let opened = await openPage(browser, brinkel.pageUrl());
    let page = opened.page;
    await submitPat(page, "en", { org: ORG, pat: PAT });
    await chooseWorkspace(page, "en", { org: ORG, project: PROJECT });
    await waitForSavedSelection(brinkel, "proj-web");

    // Nothing marked yet, with the cache on: kept, and no note says otherwise.
    assert.deepEqual(await openReadingProgress(page, REVIEWED), { iterationId: 2, viewedPaths: [], persisted: true });
    await expectTreeAndDiff(page);
    await page.getByRole("heading", { name: reviewedHeading(0) }).waitFor();
    assert.equal(await page.getByText(note).count(), 0, "the cache is on");

    await markSelectedViewed(page, FILES[0]);
    await page.keyboard.press("j");
    await page.locator(`button[data-file-path="${FILES[1]}"][aria-current="true"]`).waitFor();
    await markSelectedViewed(page, FILES[1]);
    await page.getByRole("heading", { name: reviewedHeading(2) }).waitFor();

    // A new run of the program finds the sign-in, the workspace and the marks again.
    await opened.close();
    await brinkel.stop();
    brinkel = await start();
    opened = await openPage(browser, brinkel.pageUrl());
    page = opened.page;
    const kept = await openReadingProgress(page, REVIEWED);
    assert.deepEqual(kept, { iterationId: 2, viewedPaths: [...FILES.slice(0, 2)].sort(), persisted: true });
    await page.getByRole("heading", { name: reviewedHeading(2) }).waitFor();
    for (const [index, path] of FILES.entries()) {
      await fileRow(page, path).waitFor();
      assert.equal(await fileRow(page, path).getAttribute("aria-pressed"), index < 2 ? "true" : "false", path);
    }
    assert.equal(await page.getByText(note).count(), 0);

    // A comment, then a reply to it.
    await fake.clearWrites();
    const comment = "Please add a test for the discount.";
    await page.locator("#pr-comment").fill(comment);
    await page.getByRole("button", { name: msg("send"), exact: true }).click();
    const threads = page.getByRole("list", { name: msg("prCommentThreads") });
    const thread = threads.locator(":scope > li").filter({ hasText: comment });
    await thread.waitFor();
    await thread.getByRole("button", { name: msg("reply"), exact: true }).click();
    const reply = "Added one in the next push.";
    await thread.getByRole("textbox", { name: msg("reply"), exact: true }).fill(reply);
    await thread.getByRole("button", { name: msg("sendReply"), exact: true }).click();
    await thread.getByText(reply).waitFor();
    // The page shows the reply as soon as it is sent; the fake's log may follow a moment later.
    let discussion = await fake.writes();
    for (let tries = 0; tries < 100 && !discussion.some((write) => /\/threads\/\d+\/comments$/i.test(write.path)); tries++) {
      await new Promise((resolve) => setTimeout(resolve, 100));
      discussion = await fake.writes();
    }
    const posts = (pattern) => discussion.filter((write) => write.method === "POST" && pattern.test(write.path));
    assert.equal(posts(/\/pullrequests\/6\/threads$/i).length, 1, JSON.stringify(discussion));
    assert.equal(posts(/\/pullrequests\/6\/threads\/\d+\/comments$/i).length, 1, JSON.stringify(discussion));
    assert.equal(posts(/\/threads$/)[0].body.comments[0].content, comment);
    assert.equal(posts(/\/comments$/)[0].body.content, reply);

    // Approval shows on the button, on the server and in the list.
    await page.getByRole("button", { name: msg("approve"), exact: true }).click();
    await page.getByRole("button", { name: en("pr.votedApprove"), exact: true }).waitFor();
    const votes = (await fake.writes()).filter((write) => write.method === "PUT" && write.path.endsWith(`/reviewers/${ME.id}`));
    assert.deepEqual(votes.map((write) => write.body.vote), [10]);
    await backToList(page);
    const approvedCount = `${msg("approve")} 1 ${msg("total")} ${REVIEWED.reviewers.length}`;
    await card(page, REVIEWED).getByText(approvedCount, { exact: true }).waitFor();
    await page.getByRole("tab", { name: new RegExp(`^${msg("allActive")}`) }).click();
    await page.getByRole("button", { name: cardName(REVIEWED), exact: true }).waitFor();

    // Readiness, then completion with "Squash".
    await openFromList(page, REVIEWED);
    const actions = page.getByRole("region", { name: msg("prReviewActions") });
    await actions.locator('[data-readiness="ready"]').getByText(msg("requiredPoliciesPassedYouCanCompleteThePr")).waitFor();
    await fake.clearWrites();
    await actions.getByRole("button", { name: msg("completePr"), exact: true }).click();
    const dialog = page.getByRole("dialog", { name: msg("completePr") });
    await dialog.getByLabel(msg("mergeStrategy")).selectOption({ label: "Squash" });
    await dialog.getByRole("button", { name: msg("completePr"), exact: true }).click();
    // The detail moves on to the next pull request awaiting my vote and still reports the completed one.
    await page.getByRole("heading", { name: `#${CONFLICTED.pullRequestId} ${CONFLICTED.title}`, exact: true }).waitFor();
    await page.getByRole("status").filter({ hasText: msg("prCompletedMergeCommitValue", { p0: "00000006" }) }).waitFor();
    const completions = (await fake.writes()).filter((write) => write.method === "PATCH");
    assert.equal(completions.length, 1, JSON.stringify(completions));
    assert.match(completions[0].path, /\/pullrequests\/6$/i);
    assert.equal(completions[0].body.completionOptions.mergeStrategy, "squash");
    assert.equal(completions[0].body.lastMergeSourceCommit.commitId, REVIEWED.lastMergeSourceCommit.commitId);

    // The other pull request awaiting my vote cannot be merged.
    await fake.setCompletionConflict(CONFLICTED.pullRequestId, true);
    await actions.locator('[data-readiness="ready"]').waitFor();
    await actions.getByRole("button", { name: msg("completePr"), exact: true }).click();
    await dialog.getByRole("button", { name: msg("completePr"), exact: true }).click();
    await page.getByRole("alert").filter({ hasText: en("errors.PR_MERGE_CONFLICT") }).waitFor();
    assert.equal(await dialog.count(), 0, "the dialog closes on the failure");
    await opened.close();
  });
});
