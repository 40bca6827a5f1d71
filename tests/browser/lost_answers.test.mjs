import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { launchBrowser, openPage } from "./lib/browser.mjs";
import { makeFixture, makePullRequests, ORG, PAT, PROJECT } from "./lib/pr_fixture.mjs";
import { text } from "./lib/texts.mjs";
import { chooseWorkspace, submitPat, waitForSavedSelection } from "./lib/workspace.mjs";
import { withWorld } from "./lib/world.mjs";

// A comment the service posts but whose answer never arrives, as behind a proxy that drops it.
const pullRequests = makePullRequests().filter((pr) => pr.pullRequestId <= 12);
const REVIEWED = pullRequests.find((pr) => pr.pullRequestId === 6);

const en = (key, args) => text("en", key, args);
const msg = (key, args) => en(`common.message.${key}`, args);

let browser;

before(async () => {
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
});

test("a comment whose answer is lost says its outcome is unknown, and a reload shows it once", async () => {
  await withWorld(makeFixture(pullRequests), async ({ fake, start }) => {
    const brinkel = await start();
    const { page } = await openPage(browser, brinkel.pageUrl());
    await submitPat(page, "en", { org: ORG, pat: PAT });
    await chooseWorkspace(page, "en", { org: ORG, project: PROJECT });
    await waitForSavedSelection(brinkel, "proj-web");

    await page.getByRole("tab", { name: new RegExp(`^${msg("assignedToMe")}`) }).click();
    await page.locator(`[data-pr-key="${REVIEWED.repository.id}:${REVIEWED.pullRequestId}"]`).click();
    await page.getByRole("heading", { name: `#${REVIEWED.pullRequestId} ${REVIEWED.title}`, exact: true }).waitFor();
    const threads = page.getByRole("list", { name: msg("prCommentThreads") });
    await threads.waitFor();

    await fake.clearWrites();
    await fake.setLostAnswer(`/pullrequests/${REVIEWED.pullRequestId}/threads$`);
    const comment = "Is the rounding of the discount intended?";
    await page.locator("#pr-comment").fill(comment);
    await page.getByRole("button", { name: msg("send"), exact: true }).click();
    const unknown = page.getByRole("alert").filter({ hasText: en("errors.WRITE_OUTCOME_UNKNOWN") });
    await unknown.waitFor();
    await fake.setLostAnswer(null);
    // Not "could not post": it may well be posted.
    assert.equal(await page.getByText(msg("couldNotPostTheCommentYourDraftIsPreserved")).count(), 0);

    const posts = (await fake.writes()).filter((write) => write.method === "POST" && /\/threads$/i.test(write.path));
    assert.equal(posts.length, 1, JSON.stringify(posts));

    await unknown.getByRole("button", { name: msg("refreshComments"), exact: true }).click();
    const posted = threads.locator(":scope > li").filter({ hasText: comment });
    await posted.waitFor();
    assert.equal(await posted.count(), 1);
    await unknown.waitFor({ state: "detached" });
  });
});
