import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { launchBrowser, openPage } from "./lib/browser.mjs";
import { storedTargets } from "./lib/keyring.mjs";
import { makeFixture, ORG, PAT, PROJECT } from "./lib/pr_fixture.mjs";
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

async function openSettings(page, locale) {
  await page.getByRole("button", { name: text(locale, "common.message.settings"), exact: true }).click();
  await page.getByTestId("settings-panel").waitFor();
}

const isDark = (page) => page.evaluate(() => document.documentElement.classList.contains("dark"));

test("dark theme, Korean and the poll interval are stored; signing out leaves no token behind", async () => {
  await withWorld(makeFixture([]), async ({ home, start }) => {
    let brinkel = await start();
    let opened = await openPage(browser, brinkel.pageUrl());
    let page = opened.page;
    await submitPat(page, "en", { org: ORG, pat: PAT });
    await chooseWorkspace(page, "en", { org: ORG, project: PROJECT });
    await openSettings(page, "en");

    await page.locator("#preference-theme").selectOption("dark");
    await page.waitForFunction(() => document.documentElement.classList.contains("dark"));
    await page.locator("#preference-locale").selectOption("ko");
    await page.getByTestId("settings-panel").getByRole("heading", { name: text("ko", "settings.title"), exact: true }).waitFor();
    await page.locator("#poll-interval").selectOption("60");
    const settingsFile = join(home.dir, "data", "com.talmerc.brinkel", "settings.json");
    let stored;
    for (let attempt = 0; attempt < 50; attempt++) {
      stored = JSON.parse(readFileSync(settingsFile, "utf8"));
      if (stored.poll_interval_secs === 60) break;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    assert.equal(stored.poll_interval_secs, 60);

    await opened.close();
    await brinkel.stop();
    brinkel = await start();
    opened = await openPage(browser, brinkel.pageUrl());
    page = opened.page;
    await openSettings(page, "ko");
    assert.equal(await isDark(page), true);
    assert.equal(await page.locator("#poll-interval").inputValue(), "60");

    assert.ok(storedTargets().includes(ORG));
    await page.getByRole("button", { name: text("ko", "common.message.signOutOfAllAccounts") }).click();
    const dialog = page.getByRole("dialog", { name: text("ko", "settings.logoutTitle") });
    await dialog.getByRole("button", { name: text("ko", "settings.logoutAll") }).click();
    await page.getByRole("button", { name: text("ko", "common.message.connectWithAPersonalAccessToken") }).waitFor();
    // Only the cache's own key may stay.
    assert.deepEqual(storedTargets().filter((key) => !key.startsWith("@cache")), []);
    assert.deepEqual(opened.problems, []);
    await opened.close();
  });
});

test("a quick comment preset added in the settings is kept across a restart", async () => {
  await withWorld(makeFixture([]), async ({ start }) => {
    let brinkel = await start();
    let opened = await openPage(browser, brinkel.pageUrl());
    try {
      let page = opened.page;
      await submitPat(page, "en", { org: ORG, pat: PAT });
      await chooseWorkspace(page, "en", { org: ORG, project: PROJECT });
      await openSettings(page, "en");
      let section = page.getByRole("region", { name: text("en", "common.message.quickComments") });
      await section.getByText("/lgtm").waitFor();
      await section.getByRole("button", { name: text("en", "common.message.add"), exact: true }).click();
      const editor = page.getByRole("dialog", { name: text("en", "common.message.addQuickComment") });
      await editor.getByLabel(text("en", "common.message.alias")).fill("/ShipIt");
      await editor.getByLabel(text("en", "common.message.name")).fill("Ship it");
      await editor.getByLabel(text("en", "common.message.body")).fill("Ship it, thanks!");
      await editor.getByRole("button", { name: text("en", "common.message.save") }).click();
      await editor.waitFor({ state: "detached" });
      await section.getByTestId("custom-presets").getByText("/shipit").waitFor();

      await opened.close();
      await brinkel.stop();
      brinkel = await start();
      opened = await openPage(browser, brinkel.pageUrl());
      page = opened.page;
      await openSettings(page, "en");
      section = page.getByRole("region", { name: text("en", "common.message.quickComments") });
      await section.getByTestId("custom-presets").getByText("/shipit").waitFor();
      const { body } = await brinkel.ipc("get_comment_presets");
      const custom = body.ok.presets.filter((preset) => !preset.builtIn);
      assert.deepEqual(
        custom.map(({ alias, name, body }) => ({ alias, name, body })),
        [{ alias: "/shipit", name: "Ship it", body: "Ship it, thanks!" }],
      );
      assert.deepEqual(opened.problems, []);
    } finally {
      await opened.close();
    }
  });
});
