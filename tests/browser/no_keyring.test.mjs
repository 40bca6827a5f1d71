import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { launchBrowser, openPage } from "./lib/browser.mjs";
import { storedTargets } from "./lib/keyring.mjs";
import { expectedLists, makeFixture, makePullRequests, ORG, PAT, PROJECT } from "./lib/pr_fixture.mjs";
import { text } from "./lib/texts.mjs";
import { chooseWorkspace, submitPat } from "./lib/workspace.mjs";
import { withWorld } from "./lib/world.mjs";

const pullRequests = makePullRequests();
const expected = expectedLists(pullRequests);

// The program runs as on a machine without a desktop session: no session bus, so no keyring.
const NO_SESSION_BUS = { DBUS_SESSION_BUS_ADDRESS: undefined };

let browser;

before(async () => {
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
});

test("without a session bus a PAT sign-in reaches the pull requests, says it is for this session only, and is gone after a restart", async () => {
  await withWorld(makeFixture(pullRequests), async ({ start }) => {
    const first = await start(NO_SESSION_BUS);
    // Nobody signed in is an answer, not a failure the page would retry.
    assert.deepEqual((await first.ipc("get_account")).body, { ok: null });
    const opened = await openPage(browser, first.pageUrl());
    try {
      const { page } = opened;
      await page.getByText(text("en", "common.message.getStartedWithBrinkel")).waitFor();
      await submitPat(page, "en", { org: ORG, pat: PAT });
      const notice = page.getByTestId("session-only-notice");
      await notice.waitFor();
      assert.equal(await notice.textContent(), text("en", "signin.sessionOnly"));
      await chooseWorkspace(page, "en", { org: ORG, project: PROJECT });
      const allActive = text("en", "common.message.valueValue", { p0: text("en", "common.message.allActive"), p1: expected.all_active.length });
      await page.getByRole("tab", { name: allActive, exact: true }).click();
      const newest = expected.all_active[0];
      await page.getByText(newest.title, { exact: true }).first().waitFor();

      // Said once; the settings view keeps saying it.
      assert.equal(await page.getByText(text("en", "signin.sessionOnly"), { exact: true }).count(), 1);
      await page.getByRole("button", { name: text("en", "signin.sessionOnlyDismiss") }).click();
      await notice.waitFor({ state: "detached" });
      await page.getByRole("button", { name: text("en", "common.message.settings"), exact: true }).click();
      await page.getByTestId("settings-session-only").getByText(text("en", "signin.sessionOnly")).waitFor();
    } finally {
      await opened.close();
    }
    // The keyring this test runs beside was never reached.
    assert.deepEqual(storedTargets(), []);
    await first.stop();

    const second = await start(NO_SESSION_BUS);
    const again = await openPage(browser, second.pageUrl());
    try {
      await again.page.getByText(text("en", "common.message.getStartedWithBrinkel")).waitFor();
      assert.deepEqual((await second.ipc("get_account")).body, { ok: null });
    } finally {
      await again.close();
    }
  });
});
