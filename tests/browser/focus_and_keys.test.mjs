// Where the focus goes as a keyboard user works through the views, and the approval keys.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { launchBrowser } from "./lib/browser.mjs";
import { makeFixture, makePullRequests, ME, repositoryOf } from "./lib/pr_fixture.mjs";
import { text } from "./lib/texts.mjs";
import { withSignedInPage as signedInPage } from "./lib/signed_in.mjs";

const pullRequests = makePullRequests().filter((pr) => pr.pullRequestId <= 12);
// Active, not a draft, waiting for my vote.
const REVIEWED = pullRequests.find((pr) => pr.pullRequestId === 6);
const CONFLICTED = pullRequests.find((pr) => pr.pullRequestId === 3);
const msg = (key, args) => text("en", `common.message.${key}`, args);

let browser;

before(async () => {
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
});

function withSignedInPage(size, body) {
  return signedInPage(browser, makeFixture(pullRequests), { size, noProblems: true }, body);
}

const cardName = (pr) => text("en", "pr.cardAccessibleName", { p0: pr.pullRequestId, p1: pr.title, p2: repositoryOf(pr).name });
const focusedName = (page) =>
  page.evaluate(() => {
    const element = document.activeElement;
    if (!element || element === document.body) return "(body)";
    return element.getAttribute("aria-label") ?? element.textContent?.trim() ?? element.tagName;
  });
async function expectFocus(page, wanted, why) {
  await page.waitForFunction((name) => {
    const element = document.activeElement;
    return element !== null && element !== document.body && (element.getAttribute("aria-label") ?? element.textContent?.trim() ?? "").startsWith(name);
  }, wanted, { timeout: 5_000 }).catch(() => {});
  const name = await focusedName(page);
  assert.ok(name.startsWith(wanted), `${why}: the focus is on ${name}, not ${wanted}`);
}

async function openFromList(page, pr) {
  await page.getByRole("button", { name: cardName(pr) }).click();
  await page.getByRole("heading", { name: `#${pr.pullRequestId} ${pr.title}`, exact: true }).waitFor();
}

const votes = async (fake) => (await fake.writes()).filter((write) => write.method === "PUT" && write.path.endsWith(`/reviewers/${ME.id}`));

test("completion from the bottom of the detail: Escape returns to Complete PR, and a conflict speaks in the bar with the focus kept", async () => {
  for (const size of [{ width: 1280, height: 800 }, { width: 800, height: 600 }]) {
    await withSignedInPage(size, async ({ page, fake }) => {
      await fake.setCompletionConflict(CONFLICTED.pullRequestId, true);
      await openFromList(page, CONFLICTED);
      const actions = page.getByRole("region", { name: msg("prReviewActions") });
      await actions.locator('[data-readiness="ready"]').waitFor();
      await page.evaluate(() => document.querySelector("main")?.scrollTo(0, 1e6));
      const complete = actions.getByRole("button", { name: msg("completePr"), exact: true });
      await complete.click();
      const dialog = page.getByRole("dialog", { name: msg("completePr") });
      await dialog.waitFor();
      await expectFocus(page, "Merge commit", "the dialog opens on its merge strategy list");
      await page.keyboard.press("Escape");
      await dialog.waitFor({ state: "detached" });
      await expectFocus(page, msg("completePr"), "Escape in the completion dialog");

      await page.keyboard.press("Enter");
      await dialog.waitFor();
      await dialog.getByRole("button", { name: msg("completePr"), exact: true }).click();
      const alert = actions.getByRole("alert").filter({ hasText: text("en", "errors.PR_MERGE_CONFLICT") });
      await alert.waitFor();
      const box = await alert.boundingBox();
      assert.ok(box.y >= 0 && box.y + box.height <= size.height, `the conflict's error is inside the ${size.width}×${size.height} viewport: ${JSON.stringify(box)}`);
      assert.equal(await alert.evaluate((element) => element === document.activeElement), true, `the focus is on the error, not ${await focusedName(page)}`);
    });
  }
});

test("Ctrl+Enter outside the comment box takes the focus to Approve first; only the second press approves", async () => {
  await withSignedInPage({ width: 1280, height: 800 }, async ({ page, fake }) => {
    await openFromList(page, REVIEWED);
    const box = page.locator("#pr-comment");
    await box.click();
    await box.fill("Looks fine");
    // The slip: the comment box loses the focus and the same keys are pressed again.
    await page.getByRole("heading", { name: `#${REVIEWED.pullRequestId} ${REVIEWED.title}`, exact: true }).click();
    await fake.clearWrites();
    await page.keyboard.press("Control+Enter");
    await expectFocus(page, msg("approve"), "the first Ctrl+Enter");
    await page.getByTestId("pr-detail-announcement").getByText(msg("pressValueAgainToApprove", { p0: "Ctrl+⏎" })).waitFor();
    await page.waitForTimeout(500);
    assert.deepEqual(await votes(fake), [], "one press casts no vote");
    await page.keyboard.press("Control+Enter");
    await page.getByRole("button", { name: text("en", "pr.votedApprove"), exact: true }).waitFor();
    assert.deepEqual((await votes(fake)).map((write) => write.body.vote), [10]);
  });
});

test("the palette, the batch results and the quick comment editor give the focus back", async () => {
  await withSignedInPage({ width: 1280, height: 800 }, async ({ page }) => {
    const search = page.getByRole("button", { name: msg("openCommandPalette") });
    await search.click();
    const palette = page.getByRole("dialog", { name: msg("commandPalette") });
    await palette.waitFor();
    await page.keyboard.press("Escape");
    await palette.waitFor({ state: "detached" });
    await expectFocus(page, msg("openCommandPalette"), "Escape in the palette");

    const select = page.getByRole("button", { name: msg("selectPrs") });
    await select.click();
    await page.getByRole("checkbox", { name: msg("selectValuePrValueValue", { p0: repositoryOf(REVIEWED).name, p1: REVIEWED.pullRequestId, p2: REVIEWED.title }) }).check();
    await page.getByRole("button", { name: text("en", "pr.approveCount", { count: 1 }) }).click();
    const confirm = page.getByRole("dialog").getByRole("button", { name: text("en", "batch.confirmCount", { count: 1 }) });
    await page.waitForFunction((button) => !button.disabled, await confirm.elementHandle());
    await confirm.click();
    const results = page.getByRole("region", { name: msg("batchApprovalResults") });
    const close = results.getByRole("button", { name: msg("closeResults") });
    await close.click({ timeout: 30_000 });
    await results.waitFor({ state: "detached" });
    await expectFocus(page, msg("selectPrs"), "Close results");

    await page.getByRole("button", { name: msg("settings"), exact: true }).click();
    const section = page.getByRole("region", { name: msg("quickComments") });
    await section.getByRole("button", { name: msg("add"), exact: true }).click();
    const editor = page.getByRole("dialog", { name: msg("addQuickComment") });
    await editor.waitFor();
    await expectFocus(page, "", "the editor");
    assert.equal(await editor.evaluate((element) => element.contains(document.activeElement)), true, `the editor holds the focus, not ${await focusedName(page)}`);
    assert.equal(await editor.getByLabel(msg("alias")).evaluate((element) => element === document.activeElement), true);
    await page.keyboard.press("Escape");
    await editor.waitFor({ state: "detached" });
    await expectFocus(page, msg("add"), "Escape in the quick comment editor");
  });
});
