import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { launchBrowser, openPage } from "./lib/browser.mjs";
import { startFakeUpdates } from "./lib/fake_updates.mjs";
import { makeFixture, makePullRequests, ORG, PAT, PROJECT } from "./lib/pr_fixture.mjs";
import { text } from "./lib/texts.mjs";
import { chooseWorkspace, submitPat } from "./lib/workspace.mjs";
import { withWorld } from "./lib/world.mjs";

let browser;

before(async () => {
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
});

// A signed-in page on the test workspace whose program asks the fake update service.
async function withSignedInPage(body) {
  const updates = await startFakeUpdates({ version: "0.2.0" });
  try {
    await withWorld(makeFixture(makePullRequests()), async ({ fake, start }) => {
      const endpoints = { ...fake.endpoints, update_manifest: updates.manifestUrl };
      const brinkel = await start({ BRINKEL_TEST_ENDPOINTS: JSON.stringify(endpoints) });
      const opened = await openPage(browser, brinkel.pageUrl());
      try {
        await submitPat(opened.page, "en", { org: ORG, pat: PAT });
        await chooseWorkspace(opened.page, "en", { org: ORG, project: PROJECT });
        await body({ page: opened.page, updates });
      } finally {
        await opened.close();
      }
    });
  } finally {
    await updates.stop();
  }
}

test("Ctrl+K opens the palette and typing a pull request's number finds it", async () => {
  await withSignedInPage(async ({ page }) => {
    await page.keyboard.press("Control+K");
    const palette = page.getByRole("dialog", { name: text("en", "common.message.commandPalette") });
    await palette.waitFor();
    await palette.getByRole("option", { name: /#42 / }).first().waitFor();
    assert.equal(await palette.getByText(text("en", "common.message.noResultsFound")).count(), 0);
    await palette.getByPlaceholder(text("en", "common.message.searchOrganizationsProjectsAndPrs")).fill("pr 42");
    const best = palette.getByRole("option").first();
    await best.filter({ hasText: "#42 Refactor storefront change 42" }).waitFor();
    // Only pull requests match; the other groups and their headings are gone.
    assert.equal(await palette.getByText("Organization", { exact: true }).isVisible(), false);
    await page.keyboard.press("Enter");
    await palette.waitFor({ state: "detached" });
    await page.getByRole("heading", { name: "#42 Refactor storefront change 42", exact: true }).waitFor();
    // The header's search button opens it as well.
    await page.getByRole("button", { name: text("en", "common.message.openCommandPalette") }).click();
    await palette.waitFor();
    await page.keyboard.press("Escape");
    await palette.waitFor({ state: "detached" });
  });
});

test("the update panel shows the release the update service offers", async () => {
  await withSignedInPage(async ({ page, updates }) => {
    await page.getByRole("button", { name: text("en", "common.message.settings"), exact: true }).click();
    const panel = page.getByTestId("settings-panel");
    await panel.getByRole("button", { name: text("en", "common.message.checkForUpdates") }).click();
    await panel
      .getByText(text("en", "common.message.versionValueIsAvailableReviewTheChangesAndInstallTheUpdate", { p0: "0.2.0" }))
      .waitFor();
    assert.deepEqual(updates.served(), ["GET /brinkel/linux-x86_64/latest.json"]);

    await panel.getByRole("button", { name: text("en", "common.message.installUpdate") }).click();
    const dialog = page.getByRole("dialog", { name: text("en", "common.message.updateBrinkel") });
    await dialog.getByText("Faster lists").waitFor();
    await dialog.getByRole("button", { name: text("en", "common.message.cancel") }).click();

    // Outside the settings view the start-up notice carries the same release.
    await page.getByRole("button", { name: /^Pull Requests/ }).first().click();
    const notice = page.getByRole("complementary", { name: text("en", "common.message.newUpdateNotification") });
    await notice.getByText("0.2.0").waitFor();
    await notice.getByRole("button", { name: text("en", "common.message.later") }).click();
    await notice.waitFor({ state: "detached" });
  });
});
