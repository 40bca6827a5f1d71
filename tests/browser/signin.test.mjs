import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { launchBrowser, openPage } from "./lib/browser.mjs";
import { expectedLists, makeFixture, makePullRequests, ORG, PAT, PROJECT } from "./lib/pr_fixture.mjs";
import { LANG_OF, text } from "./lib/texts.mjs";
import { withWorld } from "./lib/world.mjs";
import { chooseWorkspace, organizationSelect, projectSelect, selectedLabel, submitPat, waitForSavedSelection } from "./lib/workspace.mjs";

const pullRequests = makePullRequests();
const expected = expectedLists(pullRequests);

let browser;

before(async () => {
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
});

async function expectPrTabs(page, locale) {
  for (const [filter, key] of [
    ["assigned_to_me", "common.message.assignedToMe"],
    ["created_by_me", "common.message.createdByMe"],
    ["all_active", "common.message.allActive"],
  ]) {
    const name = text(locale, "common.message.valueValue", { p0: text(locale, key), p1: expected[filter].length });
    await page.getByRole("tab", { name, exact: true }).waitFor();
  }
  await page.getByRole("button", { name: text(locale, "common.message.refreshPrList") }).waitFor();
}

test("a signed-out user signs in with a PAT, picks a workspace, and finds it again after a restart in Korean", async () => {
  await withWorld(makeFixture(pullRequests), async ({ start }) => {
    const first = await start({ LANG: LANG_OF.en });
    const english = await openPage(browser, first.pageUrl());
    try {
      const { page } = english;
      await page.getByText(text("en", "common.message.getStartedWithBrinkel")).waitFor();
      await submitPat(page, "en", { org: ORG, pat: PAT });
      await chooseWorkspace(page, "en", { org: ORG, project: PROJECT });
      await expectPrTabs(page, "en");
      assert.equal(await page.evaluate(() => document.documentElement.lang), "en");
      await waitForSavedSelection(first, "proj-web");
    } finally {
      await english.close();
    }
    await first.stop();

    const second = await start({ LANG: LANG_OF.ko });
    const korean = await openPage(browser, second.pageUrl());
    try {
      const { page } = korean;
      const organizations = organizationSelect(page, "ko");
      await organizations.locator("option", { hasText: ORG }).waitFor({ state: "attached" });
      await expectPrTabs(page, "ko");
      assert.equal(await selectedLabel(organizations), ORG);
      assert.equal(await selectedLabel(projectSelect(page, "ko")), PROJECT);
      assert.equal(await page.evaluate(() => document.documentElement.lang), "ko");
      assert.equal(await page.getByText(text("ko", "common.message.getStartedWithBrinkel")).count(), 0, "no sign-in screen");
    } finally {
      await korean.close();
    }
  });
});

test("a wrong PAT is refused with the error text of the user's language", async () => {
  await withWorld(makeFixture(pullRequests), async ({ start }) => {
    for (const locale of ["en", "ko"]) {
      const brinkel = await start({ LANG: LANG_OF[locale] });
      const { page, close } = await openPage(browser, brinkel.pageUrl());
      try {
        await submitPat(page, locale, { org: ORG, pat: "not-a-known-pat" });
        // The record's message and its hint share one catalog key, so the text can show twice.
        await page.getByRole("alert").getByText(text(locale, "errors.AUTH_PAT_INVALID"), { exact: true }).first().waitFor();
        await page.getByLabel("Personal Access Token").waitFor();
        assert.equal(await organizationSelect(page, locale).count(), 0, `${locale}: still signed out`);
      } finally {
        await close();
        await brinkel.stop();
      }
    }
  });
});
