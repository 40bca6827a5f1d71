import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { launchBrowser, openPage } from "./lib/browser.mjs";
import { cutOffElements, faintTexts, settledProblems } from "./lib/page_checks.mjs";
import { expectedLists, makeFixture, makePullRequests, ORG, PAT, PROJECT } from "./lib/pr_fixture.mjs";
import { text } from "./lib/texts.mjs";
import { chooseWorkspace, submitPat, waitForSavedSelection } from "./lib/workspace.mjs";
import { withWorld } from "./lib/world.mjs";

// Generous bounds for a loaded machine; the ones the user is promised are checked apart.
const SLOW = 60_000;
const BANNER_LIMIT_MS = 5_000;

let browser;

before(async () => {
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
});

// The window a user with a small screen has.
function openSmallWindow(url) {
  return openPage(browser, url, { viewport: { width: 800, height: 600 } });
}

const keyOf = (pr) => `${pr.repository.id}:${pr.pullRequestId}`;

function allActiveTab(page, count) {
  const name = text("en", "common.message.valueValue", { p0: text("en", "common.message.allActive"), p1: count });
  return page.getByRole("tab", { name, exact: false }).filter({ hasText: text("en", "common.message.allActive") });
}

function banner(page) {
  return page.getByRole("status").filter({ hasText: text("en", "common.message.youAreOfflineCachedDataMayNotBeUpToDate") });
}

async function showsKeys(page, keys, timeout = SLOW) {
  await page.waitForFunction(
    (wanted) => {
      const panel = document.querySelector('[role="tabpanel"][data-state="active"]');
      const shown = [...(panel?.querySelectorAll("[data-pr-key]") ?? [])].map((item) => item.dataset.prKey);
      return shown.length === wanted.length && shown.every((key, index) => key === wanted[index]);
    },
    keys,
    { timeout },
  );
}

// The list as the page shows it once it came: the all-active tab, then its cards.
async function openAllActive(page, list) {
  await allActiveTab(page, list.length).click({ timeout: SLOW });
  await showsKeys(page, list.map(keyOf));
}


// The checks of a small window, in the light and the dark theme.
async function expectReadableAndWhole(page, brinkel) {
  const { effectiveLocale, ...personalization } = (await brinkel.ipc("get_settings")).body.ok.personalization;
  assert.equal(effectiveLocale, "en");
  for (const theme of ["light", "dark"]) {
    const answer = await brinkel.ipc("set_personalization", { personalization: { ...personalization, theme } });
    assert.ok(answer.body && "ok" in answer.body, JSON.stringify(answer.body));
    await page.waitForFunction((dark) => document.documentElement.classList.contains("dark") === dark, theme === "dark", { timeout: SLOW });
    assert.deepEqual(await settledProblems(() => faintTexts(page, "main")), [], `texts of the list below their contrast, ${theme}`);
    assert.deepEqual(await settledProblems(() => cutOffElements(page, "#root")), [], `cut off at 800×600, ${theme}`);
  }
}

test("offline first: the saved workspace opens on its stored lists, a refresh keeps them, a restart still has them, and the network's return is picked up", async () => {
  const pullRequests = makePullRequests();
  const lists = expectedLists(pullRequests);
  const wanted = lists.all_active.map(keyOf);
  await withWorld(makeFixture(pullRequests), async ({ start, stopFake, restartFake }) => {
    // Online: sign in, open the list, quit.
    let brinkel = await start();
    let window = await openSmallWindow(brinkel.pageUrl());
    await submitPat(window.page, "en", { org: ORG, pat: PAT });
    await chooseWorkspace(window.page, "en", { org: ORG, project: PROJECT });
    await openAllActive(window.page, lists.all_active);
    await waitForSavedSelection(brinkel, "proj-web");
    await window.close();
    await brinkel.stop();

    // The network gone: the saved workspace, not the sign-in screen, with the stored list and the banner.
    await stopFake();
    brinkel = await start();
    window = await openSmallWindow(brinkel.pageUrl());
    let page = window.page;
    await openAllActive(page, lists.all_active);
    const listed = Date.now();
    await banner(page).waitFor({ timeout: BANNER_LIMIT_MS });
    assert.ok(Date.now() - listed <= BANNER_LIMIT_MS, "the banner came late");
    assert.equal(await page.getByText(text("en", "common.message.getStartedWithBrinkel")).count(), 0, "no sign-in screen while offline");

    // Refresh: the stored list stays, marked outdated, and nothing claims it was refreshed.
    await page.getByRole("button", { name: text("en", "common.message.refreshPrList") }).click();
    await page.getByTestId("pr-list-announcement").getByText(text("en", "common.message.couldNotRefreshPrsKeepingThePreviousList")).waitFor({ timeout: SLOW });
    await page.getByTestId("pr-list-stale").waitFor({ timeout: SLOW });
    assert.ok((await page.getByTestId("pr-tab-stale").count()) >= 1, "the tab strip marks the list outdated");
    await showsKeys(page, wanted, 1_000);
    // The window as a small screen shows it, outdated marks and all.
    await expectReadableAndWhole(page, brinkel);
    await window.close();
    await brinkel.stop();

    // Restarted, still offline: the refreshed-but-unreachable list is still there.
    brinkel = await start();
    window = await openSmallWindow(brinkel.pageUrl());
    page = window.page;
    await openAllActive(page, lists.all_active);
    await banner(page).waitFor({ timeout: BANNER_LIMIT_MS });

    // The network back on the same address: without a reload, the banner goes and the list is fresh.
    const fake = await restartFake();
    const retitled = { ...lists.all_active[0], title: "Retitled while the network was gone" };
    await fake.putPullRequest(retitled);
    await page.getByRole("button", { name: new RegExp(retitled.title) }).waitFor({ timeout: SLOW });
    await banner(page).waitFor({ state: "detached", timeout: BANNER_LIMIT_MS });
    assert.equal(await page.getByTestId("pr-list-stale").count(), 0, "the fresh list is not marked outdated");
    await showsKeys(page, wanted, 1_000);
    await window.close();
  });
});
