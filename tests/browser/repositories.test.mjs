import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { accessibilityViolations } from "./lib/audit.mjs";
import { launchBrowser, openPage } from "./lib/browser.mjs";
import { makeFixture, ORG, PAT, PROJECT, REPOSITORIES } from "./lib/pr_fixture.mjs";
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

// The storefront repository has 450 branches: its default one and 449 more.
function fixture() {
  const made = makeFixture([]);
  made.repositories = made.repositories.map((repository) => (repository.name === "storefront" ? { ...repository, extraBranches: 449 } : repository));
  return made;
}

const t = (key, args) => text("en", key, args);

// What sets an inactive sidebar entry apart from another.
function entryLook(entry) {
  return entry.evaluate((element) => {
    const style = getComputedStyle(element);
    const { height } = element.getBoundingClientRect();
    return { height, ...Object.fromEntries(["fontSize", "fontWeight", "color", "paddingLeft", "borderRadius", "columnGap"].map((name) => [name, style[name]])) };
  });
}

async function openRepositories(page) {
  await page.getByRole("button", { name: t("repository.title"), exact: true }).click();
  await page.getByTestId("repositories-page").waitFor();
}

test("repositories are listed, a pin moves one into the sidebar and survives a restart", async () => {
  await withWorld(fixture(), async ({ home, start }) => {
    const openerLog = join(home.dir, "opened.txt");
    let brinkel = await start({ BRINKEL_TEST_OPENER_LOG: openerLog });
    let opened = await openPage(browser, brinkel.pageUrl());
    const page = opened.page;
    await submitPat(page, "en", { org: ORG, pat: PAT });
    await chooseWorkspace(page, "en", { org: ORG, project: PROJECT });
    // The section's entry is drawn as its siblings are.
    const sidebarNav = page.locator("#workspace-sidebar");
    const repositoriesEntry = sidebarNav.getByRole("button", { name: t("repository.title"), exact: true });
    assert.deepEqual(await entryLook(repositoriesEntry), await entryLook(sidebarNav.getByRole("button", { name: "Work Items", exact: true })));
    await openRepositories(page);
    assert.equal(await repositoriesEntry.getAttribute("aria-current"), "page");

    const list = page.getByTestId("repositories-page").getByRole("list", { name: t("repository.title") });
    for (const repository of REPOSITORIES) await list.getByRole("button", { name: repository.name, exact: true }).waitFor();
    assert.equal(await page.getByTestId("repositories-page").getByText(t("repository.resultCount", { count: 3 })).count(), 1);
    // The header counts the same catalogue.
    await page.locator("#workspace-view-heading + p").getByText(`${PROJECT} 프로젝트에 연결된 저장소 · 3개`).waitFor();

    // Pinning the last one by name puts it first, in the sidebar as on the page.
    await list.getByRole("button", { name: t("repository.pin", { name: "storefront" }) }).click();
    const unpin = list.getByRole("button", { name: t("repository.unpin", { name: "storefront" }) });
    await unpin.waitFor();
    assert.equal(await unpin.getAttribute("aria-pressed"), "true");
    // Entering the view opens the sidebar section.
    await page.getByRole("button", { name: t("repository.collapse") }).waitFor();
    const sidebar = page.locator("#repository-sidebar-list");
    await sidebar.getByRole("button", { name: t("repository.unpin", { name: "storefront" }) }).waitFor();
    const sidebarNames = await sidebar.locator("li button[title]").evaluateAll((buttons) => buttons.map((b) => b.title));
    assert.deepEqual(sidebarNames, ["storefront", "design-system", "payments-api"]);

    // The detail: 200 branches shown of 450, then all of them after two "load more".
    await list.getByRole("button", { name: "storefront", exact: true }).click();
    // One current entry: the chosen row, no longer the section's.
    assert.equal(await sidebar.locator('[aria-current="page"]').getAttribute("title"), "storefront");
    assert.equal(await repositoriesEntry.getAttribute("aria-current"), null);
    await page.getByRole("heading", { name: t("repository.branches", { count: "450" }) }).waitFor();
    const branches = page.getByRole("list", { name: t("repository.branchList") }).getByRole("listitem");
    assert.equal(await branches.count(), 200);
    for (const shown of [400, 450]) {
      await page.getByRole("button", { name: t("repository.loadMore") }).click();
      await page.getByText(t("repository.shownBranches", { shown: String(shown), matching: "450", total: "450" })).waitFor();
      // Past 200 the list holds only the rows near the view, each telling its place among all shown.
      assert.ok((await branches.count()) < 200);
      assert.equal(await branches.first().getAttribute("aria-setsize"), String(shown));
      await branches.first().evaluate((row) => {
        for (let node = row.parentElement; node !== null; node = node.parentElement) {
          if (/(auto|scroll)/.test(getComputedStyle(node).overflowY)) node.scrollTop = node.scrollHeight;
        }
      });
      await branches.and(page.locator(`[aria-posinset="${shown}"]`)).waitFor();
    }
    assert.equal(await page.getByRole("button", { name: t("repository.loadMore") }).count(), 0);

    // "Open in browser" hands the service's own address to the opener.
    await page.getByRole("button", { name: t("repository.openWeb") }).click();
    await page.getByText(t("repository.opened")).waitFor();
    assert.ok(existsSync(openerLog));
    assert.deepEqual(readFileSync(openerLog, "utf8").trim().split("\n"), [`https://dev.azure.com/${ORG}/${PROJECT}/_git/storefront`]);

    await opened.close();
    await brinkel.stop();
    brinkel = await start();
    opened = await openPage(browser, brinkel.pageUrl());
    await openRepositories(opened.page);
    const again = opened.page.getByTestId("repositories-page").getByRole("list", { name: t("repository.title") });
    const stillPinned = again.getByRole("button", { name: t("repository.unpin", { name: "storefront" }) });
    await stillPinned.waitFor();
    assert.equal(await stillPinned.getAttribute("aria-pressed"), "true");
    assert.deepEqual(opened.problems, []);
    await opened.close();
  });
});

test("a long catalogue holds only the rows near the view, Tab reaches its last repository, and it passes the audit", async () => {
  const made = makeFixture([]);
  const extra = Array.from({ length: 400 }, (_, index) => ({
    id: `3f1c0a5e-${String(1000 + index)}-4c1b-9c61-bb${String(index).padStart(10, "0")}`,
    name: `service-${String(index + 1).padStart(3, "0")}`,
    project: PROJECT,
  }));
  made.repositories = [...made.repositories, ...extra];
  const total = REPOSITORIES.length + extra.length;
  await withWorld(made, async ({ start }) => {
    const brinkel = await start();
    const opened = await openPage(browser, brinkel.pageUrl());
    const page = opened.page;
    await submitPat(page, "en", { org: ORG, pat: PAT });
    await chooseWorkspace(page, "en", { org: ORG, project: PROJECT });
    await openRepositories(page);
    const list = page.getByTestId("repositories-page").getByRole("list", { name: t("repository.title") });
    const first = list.locator("li[aria-posinset='1'] button").first();
    await first.waitFor();
    assert.equal(await first.locator("xpath=..").getAttribute("aria-setsize"), String(total));
    assert.ok((await list.locator("li").count()) < 100);

    // Tab by Tab from the first repository to the last one's pin button, each press landing in the list.
    await first.focus();
    const place = () =>
      page.evaluate(() => {
        const focused = document.activeElement;
        const row = focused?.closest("li");
        return { inList: Boolean(focused?.closest('[data-testid="repositories-page"] ul')), at: row?.getAttribute("aria-posinset"), pin: focused?.hasAttribute("aria-pressed") };
      });
    let now = await place();
    for (let presses = 0; !(now.at === String(total) && now.pin); presses += 1) {
      assert.ok(presses < 2 * total, "Tab never reached the last repository");
      await page.keyboard.press("Tab");
      now = await place();
      assert.ok(now.inList, `press ${presses + 1} left the list`);
    }
    assert.ok((await list.locator("li").count()) < 100);
    assert.deepEqual(await accessibilityViolations(page), []);
    assert.deepEqual(opened.problems, []);
    await opened.close();
  });
});
