import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { launchBrowser, openPage } from "./lib/browser.mjs";
import { makeFixture, ME, ORG, PAT, PROJECT } from "./lib/pr_fixture.mjs";
import { text } from "./lib/texts.mjs";
import { chooseWorkspace, submitPat } from "./lib/workspace.mjs";
import { withWorld } from "./lib/world.mjs";

const OTHER = { id: "u-jun", displayName: "Jun Seo", uniqueName: "jun@example.com" };
const TYPES = [
  { name: "Bug", color: "CC293D", states: ["New", "Active", "Resolved", "Closed"] },
  { name: "Task", color: "F2CB1D", states: ["New", "Active", "Closed"] },
  { name: "User Story", color: "009CCC", states: ["New", "Active", "Closed"] },
];
const CATEGORY = { New: "Proposed", Active: "InProgress", Resolved: "Resolved", Closed: "Completed" };
const link = (id) => `https://dev.azure.com/${ORG}/_apis/wit/workItems/${id}`;

// Each planted piece sets window.__planted if it ever runs.
const PLANTED_DESCRIPTION =
  '<p>Steps to reproduce</p><img src=x onerror="window.__planted=1"><script>window.__planted=2</script>' +
  '<a href="javascript:window.__planted=3">click me</a> <a href="https://docs.example.com/guide">guide</a>' +
  // Enough text for the detail to scroll.
  "<p>More detail</p>".repeat(60);
// Recent enough to read as hours ago.
const THREE_HOURS_AGO = new Date(Date.now() - 3 * 3_600_000).toISOString();

function item(id, type, title, state, assignee, changed, extra = {}) {
  const fields = {
    "System.Title": title,
    "System.WorkItemType": type,
    "System.State": state,
    "System.ChangedDate": changed,
    "System.CreatedDate": "2026-10-01T09:00:00Z",
    "System.TeamProject": PROJECT,
    ...extra.fields,
  };
  if (assignee) fields["System.AssignedTo"] = { ...assignee, uniqueName: assignee.uniqueName ?? `${assignee.id}@example.com` };
  return { id, rev: 3, fields, relations: extra.relations ?? [], comments: extra.comments ?? [], updates: extra.updates ?? [] };
}

function update(id, fields) {
  return { id, revisedBy: { displayName: OTHER.displayName }, revisedDate: "2026-10-02T09:00:00Z", fields };
}

const ITEMS = [
  item(101, "Bug", "Login fails on Safari", "Active", ME, "2026-11-02T10:00:00Z", {
    fields: { "System.Description": PLANTED_DESCRIPTION, "System.Tags": "web; login", "Microsoft.VSTS.Common.Severity": "2 - High" },
    // The service may leave a relation's type out: that relation is dropped, the item still opens.
    relations: [{ url: link(102) }, { rel: "System.LinkTypes.Related", url: link(103), attributes: { name: "Related" } }],
    comments: [
      { id: 1, text: "<p>First look</p>", createdBy: { displayName: OTHER.displayName }, createdDate: "2026-10-03T09:00:00Z" },
    ],
    updates: [update(1, { "System.Title": { newValue: "Login fails on Safari" } }), update(2, { "System.State": { oldValue: "New", newValue: "Active" } })],
  }),
  item(102, "Task", "Write the release notes", "New", null, "2026-11-02T09:00:00Z"),
  item(103, "User Story", "Sign in with a passkey", "Active", OTHER, THREE_HOURS_AGO, {
    fields: { "System.Description": "<p>Use a passkey</p><p>instead of a password</p>" },
  }),
  item(104, "Task", "Old closed task", "Closed", ME, "2026-11-02T11:00:00Z"),
  item(105, "Task", "Add the retry banner", "New", ME, "2026-11-02T08:00:00Z"),
];

function fixture() {
  const base = makeFixture([]);
  base.extra = {
    workItems: {
      types: TYPES.map((type) => ({
        name: type.name,
        color: type.color,
        states: type.states.map((name) => ({ name, color: "b2b2b2", category: CATEGORY[name] })),
      })),
      items: ITEMS,
    },
  };
  return base;
}

let browser;

before(async () => {
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
});

const t = (key, args) => text("en", key, args);

// The fake's logged writes that pass `wanted`, once there are at least `count` of them (or
// after a bounded wait, for the caller's assertion to name the difference).
async function writesOf(fake, wanted, count) {
  for (let attempt = 0; ; attempt++) {
    const found = (await fake.writes()).filter(wanted);
    if (found.length >= count || attempt === 100) return found;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

async function rowIds(page) {
  return page.locator("[data-work-item-row]").evaluateAll((rows) => rows.map((row) => Number(row.dataset.workItemRow)));
}

async function waitForRows(page, ids) {
  await page
    .waitForFunction(
      (wanted) => {
        const shown = [...document.querySelectorAll("[data-work-item-row]")].map((row) => Number(row.dataset.workItemRow));
        return shown.length === wanted.length && shown.every((id, i) => id === wanted[i]);
      },
      ids,
      { timeout: 30_000 },
    )
    .catch(() => {});
  assert.deepEqual(await rowIds(page), ids);
}

// The detail pane's own scroll box and its offset.
function detailScrollTop(page) {
  return page.evaluate(() => document.querySelector("[data-work-item-detail]")?.parentElement?.scrollTop ?? -1);
}

// Waits a bounded while for the detail to reach `offset`; the caller's assertion names a miss.
async function waitForDetailScroll(page, offset) {
  await page
    .waitForFunction(
      (wanted) => document.querySelector("[data-work-item-detail]")?.parentElement?.scrollTop === wanted,
      offset,
      { timeout: 10_000 },
    )
    .catch(() => {});
  assert.equal(await detailScrollTop(page), offset);
}

async function announced(page, wanted) {
  await page
    .waitForFunction((t) => document.querySelector("[data-work-item-announcement]")?.textContent === t, wanted, { timeout: 10_000 })
    .catch(() => {});
  assert.equal(await page.locator("[data-work-item-announcement]").textContent(), wanted);
}

test("work items: scopes, cleaned description, state, comments, history and links", { timeout: 300_000 }, async () => {
  await withWorld(fixture(), async ({ fake, start }) => {
    const brinkel = await start();
    const opened = await openPage(browser, brinkel.pageUrl());
    try {
      const { page } = opened;
      await submitPat(page, "en", { org: ORG, pat: PAT });
      await chooseWorkspace(page, "en", { org: ORG, project: PROJECT });
      await page.getByRole("button", { name: "Work Items" }).click();

      // The three scopes, open items only, newest change first, each type in its colour.
      await waitForRows(page, [101, 105]);
      const colours = await page.locator("[data-type-color]").evaluateAll((marks) => marks.map((m) => m.dataset.typeColor));
      assert.deepEqual(colours, ["#CC293D", "#F2CB1D"]);
      // The severity mark speaks the chosen language.
      assert.equal(await page.locator('[data-work-item-row="101"] svg title').textContent(), t("workItems.severity", { severity: "2 - High" }));
      await page.getByRole("tab", { name: new RegExp(`^${t("workItems.scope.unassigned")}`) }).click();
      await waitForRows(page, [102]);
      await page.getByRole("tab", { name: t("workItems.scope.all"), exact: true }).click();
      await waitForRows(page, [103, 101, 102, 105]);
      const newest = page.locator('[data-work-item-row="103"]');
      assert.equal(await newest.locator("[data-type-color]").getAttribute("data-type-color"), "#009CCC");
      await newest.getByText(t("workItems.hoursAgo.other", { count: 3 }), { exact: true }).waitFor();

      // The arrow keys move between rows and take the focus along.
      await page.locator('[data-work-item-row="102"]').click();
      await page.locator("[data-work-item-heading]").filter({ hasText: "Write the release notes" }).waitFor();
      await page.locator('[data-work-item-row="102"]').focus();
      await page.keyboard.press("ArrowUp");
      await page.locator("[data-work-item-heading]").filter({ hasText: "Login fails on Safari" }).waitFor();
      assert.equal(await page.evaluate(() => document.activeElement?.getAttribute("data-work-item-row")), "101");
      assert.equal(await page.locator('[data-work-item-row="101"]').getAttribute("aria-current"), "true");

      // The description: nothing planted runs, and the script link does nothing.
      const dialogs = [];
      page.on("dialog", (dialog) => {
        dialogs.push(dialog.message());
        void dialog.dismiss();
      });
      const description = page.getByRole("region", { name: "Description" });
      await description.getByText("Steps to reproduce").waitFor();
      assert.equal(await description.locator("img, script, [onerror]").count(), 0);
      await description.getByText("click me").click();
      assert.equal(await description.getByText("click me").getAttribute("href"), null);
      await page.waitForTimeout(300);
      assert.equal(await page.evaluate(() => window.__planted), undefined);
      assert.deepEqual(dialogs, []);
      // A real link asks before anything opens; declined, nothing is sent.
      await description.getByText("guide").click();
      assert.deepEqual(dialogs, [t("workItems.confirmExternalLink")]);
      assert.equal(page.url().startsWith(brinkel.pageUrl().split("#")[0]), true);

      // The state change carries the revision the detail showed; a 409 offers the reload.
      await fetch(`${fake.base}/_fake/writes`, { method: "DELETE" });
      const stateSelect = page.getByRole("combobox", { name: t("workItems.changeState") });
      // As a user chooses: the selector has the focus.
      await stateSelect.focus();
      await stateSelect.selectOption("Resolved");
      await page.waitForFunction(() => document.querySelector('[aria-label="Change state"]')?.value === "Resolved");
      const patches = await writesOf(fake, (w) => w.method === "PATCH", 1);
      assert.equal(patches.length, 1);
      assert.deepEqual(patches[0].body, [
        { op: "test", path: "/rev", value: 3 },
        { op: "add", path: "/fields/System.State", value: "Resolved" },
      ]);
      await page.waitForFunction(() => !document.querySelector('[aria-label="Change state"]')?.disabled);
      // The selector was disabled while the change went out; the focus comes back to it.
      await page.waitForFunction(() => document.activeElement?.getAttribute("aria-label") === "Change state", null, { timeout: 5_000 });
      const conflict = await fetch(`${fake.base}/_fake/work-item-conflicts`, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify({ id: 101, conflict: true }),
      });
      assert.equal(conflict.status, 204);
      await stateSelect.selectOption("Closed");
      const reload = page.getByRole("button", { name: t("workItems.loadLatest") });
      await reload.waitFor();
      const sentRevisions = (await writesOf(fake, (w) => w.method === "PATCH", 2)).map((w) => w.body[0].value);
      assert.deepEqual(sentRevisions, [3, 4]);
      await reload.click();

      // A comment is posted once and shows in the list.
      await page.getByRole("textbox", { name: t("workItems.comment") }).fill("Reproduced on Safari 18");
      await page.getByRole("button", { name: t("workItems.post"), exact: true }).click();
      await page.getByRole("list", { name: t("workItems.comments") }).getByText("Reproduced on Safari 18").waitFor();
      const posted = (await fake.writes()).filter((w) => w.method === "POST" && w.path.endsWith("/comments"));
      assert.deepEqual(posted.map((w) => w.body), [{ text: "Reproduced on Safari 18" }]);
      assert.equal(await page.getByRole("list", { name: t("workItems.comments") }).getByText("First look").count(), 1);

      // The history lists the changes, the state change made here included.
      await page.getByRole("tab", { name: t("workItems.updates") }).click();
      const history = page.getByRole("list", { name: t("workItems.updates") });
      await history.getByText("State: Active → Resolved").waitFor();
      await history.getByText("Title:  → Login fails on Safari").waitFor();
      await history.getByText("State: New → Active").waitFor();
      // The service dates the current revision's end 9999-01-01: its entry says who, not when.
      const whenOf = (message) => history.locator("li", { hasText: message }).locator("p").nth(1).textContent();
      assert.ok(!(await whenOf("State: Active → Resolved")).includes("·"));
      assert.ok((await whenOf("State: New → Active")).includes("·"));

      // The link without a type is gone; the other keeps its place and previews its item.
      const links = page.getByRole("region", { name: "Links" });
      assert.equal(await links.locator("[data-relation-index]").count(), 1);
      const previewButton = links.getByRole("button", { name: t("workItems.preview"), exact: true });
      await previewButton.click();
      const preview = page.getByRole("dialog", { name: "Sign in with a passkey" });
      await preview.getByText(t("workItems.previewAssignee", { name: OTHER.displayName })).waitFor();
      await preview.getByText("Use a passkey instead of a password").waitFor();
      assert.equal(await previewButton.getAttribute("aria-expanded"), "true");
      // Escape closes the preview only: the item stays selected and the focus goes back.
      await page.keyboard.press("Escape");
      await preview.waitFor({ state: "detached" });
      assert.equal(await page.evaluate(() => document.activeElement?.textContent), t("workItems.preview"));
      await page.locator("[data-work-item-heading]").filter({ hasText: "Login fails on Safari" }).waitFor();

      // Opened from the preview, the linked item shows in the pane; going back puts the page back.
      await previewButton.click();
      // Short of the end: the header loses the state change's alert when the item comes back.
      await page.evaluate(() => {
        document.querySelector("[data-work-item-detail]").parentElement.scrollTop -= 100;
      });
      const scrolled = await detailScrollTop(page);
      assert.ok(scrolled > 0, `the detail scrolled to its links (${scrolled})`);
      await preview.getByRole("button", { name: t("workItems.openThisItem") }).click();
      await page.locator("[data-work-item-heading]").filter({ hasText: "Sign in with a passkey" }).waitFor();
      await announced(page, t("workItems.movedTo", { type: "User Story", id: 103, title: "Sign in with a passkey" }));
      await waitForDetailScroll(page, 0);
      await page.getByRole("button", { name: t("workItems.toPrevious") }).click();
      await page.locator("[data-work-item-heading]").filter({ hasText: "Login fails on Safari" }).waitFor();
      await announced(page, t("workItems.returnedTo", { type: "Bug", id: 101, title: "Login fails on Safari" }));
      await page
        .waitForFunction(() => document.activeElement?.getAttribute("data-relation-index") === "0", null, { timeout: 10_000 })
        .catch(() => {});
      assert.equal(await page.evaluate(() => document.activeElement?.getAttribute("data-relation-index")), "0");
      await waitForDetailScroll(page, scrolled);
      // The tab chosen before the move comes back with the item.
      assert.equal(await page.getByRole("tab", { name: t("workItems.updates") }).getAttribute("aria-selected"), "true");
      assert.deepEqual(opened.problems.filter((p) => !p.startsWith("Failed to load resource")), []);
    } finally {
      await opened.close();
    }
  });
});
