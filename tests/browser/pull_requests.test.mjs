import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { openSync, readdirSync, readSync, closeSync, statSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { launchBrowser } from "./lib/browser.mjs";
import { expectedLists, makeFixture, makePullRequests, ME, repositoryOf } from "./lib/pr_fixture.mjs";
import { text } from "./lib/texts.mjs";
import { withSignedInPage as signedInPage } from "./lib/signed_in.mjs";

const TABS = [
  { filter: "assigned_to_me", key: "common.message.assignedToMe" },
  { filter: "created_by_me", key: "common.message.createdByMe" },
  { filter: "all_active", key: "common.message.allActive" },
];

let browser;

before(async () => {
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
});

// A signed-in page on the test workspace, with its own home, fake service and program.
function withSignedInList(pullRequests, body) {
  return signedInPage(browser, makeFixture(pullRequests), {}, body);
}

function tabName(tab, count) {
  return text("en", "common.message.valueValue", { p0: text("en", tab.key), p1: count });
}

function cardName(pr) {
  return text("en", "pr.cardAccessibleName", { p0: pr.pullRequestId, p1: pr.title, p2: repositoryOf(pr).name });
}

function keyOf(pr) {
  return `${pr.repository.id}:${pr.pullRequestId}`;
}

// The keys of the cards of the visible tab panel, in screen order.
function shownKeys(page) {
  return page.getByRole("tabpanel").locator("[data-pr-key]").evaluateAll((items) => items.map((item) => item.dataset.prKey));
}

// Waits a bounded while for the panel to show `keys`; the caller's assertion then names the difference.
async function waitForKeys(page, keys) {
  const showsKeys = (wanted) => {
    const panel = document.querySelector('[role="tabpanel"][data-state="active"]') ?? document.querySelector('[role="tabpanel"]');
    const shown = [...(panel?.querySelectorAll("[data-pr-key]") ?? [])].map((item) => item.dataset.prKey);
    return shown.length === wanted.length && shown.every((key, index) => key === wanted[index]);
  };
  await page.waitForFunction(showsKeys, keys, { timeout: 30_000 }).catch(() => {});
}

// Opens each tab and checks its count, its cards in order, and the accessible names of a few.
async function expectTabs(page, lists) {
  for (const tab of TABS) {
    const wanted = lists[tab.filter];
    const trigger = page.getByRole("tab", { name: tabName(tab, wanted.length), exact: true });
    await trigger.click();
    await waitForKeys(page, wanted.map(keyOf));
    assert.deepEqual(await shownKeys(page), wanted.map(keyOf), tab.filter);
    for (const pr of [wanted[0], wanted[Math.floor(wanted.length / 2)], wanted.at(-1)]) {
      const label = await page.locator(`[data-pr-key="${keyOf(pr)}"]`).getAttribute("aria-label");
      assert.ok(label.startsWith(cardName(pr)), `${tab.filter}: ${label}`);
    }
  }
}

// The program's cache file, found by its SQLite header.
function cacheDatabase(dir) {
  for (const entry of readdirSync(dir, { withFileTypes: true, recursive: true })) {
    const path = join(entry.parentPath ?? entry.path, entry.name);
    if (!entry.isFile() || statSync(path).size < 100) continue;
    const head = Buffer.alloc(16);
    const fd = openSync(path, "r");
    readSync(fd, head, 0, 16, 0);
    closeSync(fd);
    if (head.toString("latin1") === "SQLite format 3\0") return path;
  }
  return null;
}

// Ages every cached answer by a day, as if the copy came from an earlier session; answers
// whether it could (without the sqlite3 tool the test waits for the entries to expire).
function ageCache(dir) {
  const database = cacheDatabase(dir);
  assert.ok(database, "the program keeps a cache file");
  try {
    execFileSync("sqlite3", ["-cmd", ".timeout 5000", database, "UPDATE cache_entry SET fetched_at = fetched_at - 86400;"], { stdio: "pipe", timeout: 10_000 });
    return true;
  } catch (error) {
    if (error.code === "ENOENT") return false;
    throw error;
  }
}

test("the three filters show the workspace's pull requests, and a refresh shows a change made on the server", async () => {
  const pullRequests = makePullRequests();
  await withSignedInList(pullRequests, async ({ page, fake }) => {
    const before = expectedLists(pullRequests);
    assert.ok(before.all_active.length > 100 && before.assigned_to_me.length > 10 && before.created_by_me.length > 10);
    await expectTabs(page, before);

    // On the server: one retitled, one completed, one new review request.
    const retitled = { ...before.all_active.find((pr) => pr.createdBy.id !== ME.id), title: "Retitled on the server" };
    const completed = { ...before.created_by_me[0], status: "completed" };
    const added = {
      ...before.assigned_to_me[0],
      pullRequestId: 151,
      title: "Brand new review request",
      createdBy: { id: "u-jun", displayName: "Jun Seo" },
      reviewers: [{ ...ME, vote: 0, isRequired: true }],
    };
    for (const pr of [retitled, completed, added]) await fake.putPullRequest(pr);
    const changed = pullRequests.map((pr) =>
      pr.pullRequestId === retitled.pullRequestId ? retitled : pr.pullRequestId === completed.pullRequestId ? completed : pr,
    );
    changed.push(added);
    const after = expectedLists(changed);

    await page.getByRole("button", { name: text("en", "common.message.refreshPrList") }).click();
    await page.getByTestId("pr-list-announcement").getByText(text("en", "common.message.prListRefreshed")).waitFor();
    await expectTabs(page, after);
    const allActive = page.getByRole("tab", { name: tabName(TABS[2], after.all_active.length), exact: true });
    await allActive.click();
    await page.getByRole("button", { name: `${cardName(added)}${text("en", "common.message.reviewRequested")}`, exact: true }).waitFor();
    await page.getByRole("button", { name: cardName(retitled) }).waitFor();
  });
});

test("with the server gone, the list stays on screen, marked stale, under the offline banner", async () => {
  const pullRequests = makePullRequests();
  const lists = expectedLists(pullRequests);
  await withSignedInList(pullRequests, async ({ page, fake, home }) => {
    const allActive = page.getByRole("tab", { name: tabName(TABS[2], lists.all_active.length), exact: true });
    await allActive.click();
    await waitForKeys(page, lists.all_active.map(keyOf));
    assert.deepEqual(await shownKeys(page), lists.all_active.map(keyOf), "the list before the server goes");

    await fake.stop();
    // The cached copies are then older than their lifetime: the next reads go to the network, find it
    // gone and fall back on them. Without the tool to age them, they expire on their own within a minute.
    const aged = ageCache(home.dir);
    const limit = aged ? 90_000 : 180_000;

    const banner = page.getByRole("status").filter({ hasText: text("en", "common.message.youAreOfflineCachedDataMayNotBeUpToDate") });
    await banner.waitFor({ timeout: limit });
    assert.deepEqual(await shownKeys(page), lists.all_active.map(keyOf), "the cached list is still shown");

    // The refresh finds the network gone and answers the stored copy: the list stays, marked
    // as outdated, and the user hears that nothing was refreshed.
    // The button is disabled while the tab is fetching, and the polls with the server gone
    // fetch often: a press that lands in one of them is not taken, and the user presses again.
    const refresh = page.getByRole("button", { name: text("en", "common.message.refreshPrList") });
    const kept = page.getByTestId("pr-list-announcement").getByText(text("en", "common.message.couldNotRefreshPrsKeepingThePreviousList"));
    for (const until = Date.now() + limit; ; ) {
      await refresh.click({ timeout: limit });
      const heard = await kept.waitFor({ timeout: 10_000 }).then(() => true, () => false);
      if (heard) break;
      assert.ok(Date.now() < until, "no refresh without network was announced");
    }
    assert.deepEqual(await shownKeys(page), lists.all_active.map(keyOf), "a refresh without network keeps the list");
    await page.getByTestId("pr-list-stale").waitFor({ timeout: limit });
    await page.getByTestId("pr-tab-stale").first().waitFor();
    assert.deepEqual(await shownKeys(page), lists.all_active.map(keyOf), "the stale list is still shown");
    await banner.waitFor();
  });
});
