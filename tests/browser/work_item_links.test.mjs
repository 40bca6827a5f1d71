import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { launchBrowser, openPage } from "./lib/browser.mjs";
import { makeFixture, ME, ORG, PAT, PROJECT } from "./lib/pr_fixture.mjs";
import { text } from "./lib/texts.mjs";
import { chooseWorkspace, submitPat } from "./lib/workspace.mjs";
import { withWorld } from "./lib/world.mjs";

const GUIDE = "https://docs.example.com/guide";
const NOTES = "https://notes.example.com/today";

function fixture() {
  const base = makeFixture([]);
  const states = ["New", "Active"].map((name) => ({ name, color: "b2b2b2", category: name === "New" ? "Proposed" : "InProgress" }));
  base.extra = {
    workItems: {
      types: [{ name: "Bug", color: "CC293D", states }],
      items: [
        {
          id: 201,
          rev: 2,
          fields: {
            "System.Title": "Links in the description",
            "System.WorkItemType": "Bug",
            "System.State": "Active",
            "System.ChangedDate": "2026-11-02T10:00:00Z",
            "System.CreatedDate": "2026-10-01T09:00:00Z",
            "System.TeamProject": PROJECT,
            "System.AssignedTo": { ...ME, uniqueName: `${ME.id}@example.com` },
            "System.Description": `<p>Read the <a href="${GUIDE}" target="_blank">guide</a> first.</p><p>Then the drop zone.</p>`,
          },
          relations: [],
          comments: [
            { id: 1, text: `<p>See <a href="${NOTES}">the notes</a></p>`, createdBy: { displayName: "Jun Seo" }, createdDate: "2026-10-03T09:00:00Z" },
          ],
          updates: [],
        },
      ],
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

const t = (key) => text("en", key);

// Everything that could show that a link was followed: a new page or popup, a navigation of
// the page, an open command sent, a drag that carries the address, and the confirmations asked.
function watch(page) {
  const seen = { pages: [], navigations: [], opens: [], dialogs: [], answer: false };
  page.context().on("page", (opened) => seen.pages.push(opened.url()));
  page.on("popup", (opened) => seen.pages.push(opened.url()));
  page.on("framenavigated", (frame) => seen.navigations.push(frame.url()));
  page.on("request", (request) => {
    if (request.url().endsWith("/ipc") && request.postData()?.includes("open_confirmed_work_item_link")) seen.opens.push(JSON.parse(request.postData()).args.url);
  });
  page.on("dialog", (dialog) => {
    seen.dialogs.push(dialog.message());
    void (seen.answer ? dialog.accept() : dialog.dismiss());
  });
  return seen;
}

// What `route` did, once any late effect has had the time to show.
async function effectsOf(page, seen, route) {
  const before = { pages: seen.pages.length, navigations: seen.navigations.length, opens: seen.opens.length, dialogs: seen.dialogs.length, url: page.url() };
  await route();
  await page.waitForTimeout(400);
  return {
    pages: seen.pages.slice(before.pages),
    navigations: seen.navigations.slice(before.navigations),
    opens: seen.opens.slice(before.opens),
    asked: seen.dialogs.length - before.dialogs,
    urlKept: page.url() === before.url,
  };
}

test("links in work item HTML open only through the confirmation, however they are activated", { timeout: 300_000 }, async () => {
  await withWorld(fixture(), async ({ home, start }) => {
    const openerLog = join(home.dir, "opened.txt");
    const brinkel = await start({ BRINKEL_TEST_OPENER_LOG: openerLog });
    const opened = await openPage(browser, brinkel.pageUrl());
    try {
      const { page } = opened;
      await submitPat(page, "en", { org: ORG, pat: PAT });
      await chooseWorkspace(page, "en", { org: ORG, project: PROJECT });
      await page.getByRole("button", { name: "Work Items" }).click();
      await page.locator('[data-work-item-row="201"]').click();
      const description = page.getByRole("region", { name: "Description" });
      // Still a link to the keyboard and to a screen reader, in the look of one.
      const guide = description.getByRole("link", { name: "guide" });
      await guide.waitFor();
      assert.equal(await guide.getAttribute("tabindex"), "0");
      assert.equal(await guide.evaluate((link) => getComputedStyle(link).textDecorationLine), "underline");
      // Nothing in the page holds an address the browser could follow: a context menu's
      // "open in new tab", a middle click or a drag has nothing to open.
      const live = await page.evaluate(() => document.querySelectorAll("[data-work-item-html] :is([href], [src], [target], [action])").length);
      assert.equal(live, 0);
      assert.equal(await guide.evaluate((link) => link.href), "");

      const seen = watch(page);
      const confirm = t("workItems.confirmExternalLink");
      const box = await guide.boundingBox();
      const below = await description.getByText("Then the drop zone.").boundingBox();
      const routes = {
        "middle click": () => guide.click({ button: "middle" }),
        "auxclick of the middle button": () => guide.dispatchEvent("auxclick", { button: 1, bubbles: true, cancelable: true }),
        "Ctrl+click": () => guide.click({ modifiers: ["Control"] }),
        "Shift+click": () => guide.click({ modifiers: ["Shift"] }),
        "Meta+click": () => guide.click({ modifiers: ["Meta"] }),
        "plain click": () => guide.click(),
        Enter: async () => {
          await guide.focus();
          await page.keyboard.press("Enter");
        },
        Space: async () => {
          await guide.focus();
          await page.keyboard.press(" ");
        },
      };
      for (const [route, act] of Object.entries(routes)) {
        const effects = await effectsOf(page, seen, act);
        assert.deepEqual(effects, { pages: [], navigations: [], opens: [], asked: 1, urlKept: true }, route);
      }
      assert.deepEqual([...new Set(seen.dialogs)], [confirm]);

      // The context menu's button asks nothing and opens nothing.
      assert.deepEqual(await effectsOf(page, seen, () => guide.click({ button: "right" })), { pages: [], navigations: [], opens: [], asked: 0, urlKept: true });

      // A drag of the link carries no address, and its drop onto the page follows nothing.
      await page.evaluate(() => {
        window.__dragged = [];
        document.addEventListener("dragstart", (event) => window.__dragged.push([...(event.dataTransfer?.types ?? [])].map((type) => event.dataTransfer.getData(type)).join(" ")), true);
      });
      const drag = await effectsOf(page, seen, async () => {
        await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
        await page.mouse.down();
        await page.mouse.move(below.x + 5, below.y + below.height / 2, { steps: 8 });
        await page.mouse.move(below.x + 40, below.y + below.height / 2 + 40, { steps: 8 });
        await page.mouse.up();
      });
      assert.deepEqual(drag, { pages: [], navigations: [], opens: [], asked: 0, urlKept: true });
      const dragged = await page.evaluate(() => window.__dragged);
      assert.ok(dragged.every((data) => !data.includes("docs.example.com")), `a drag carried the address: ${JSON.stringify(dragged)}`);

      // A comment's link is held the same way.
      const comment = page.getByRole("list", { name: t("workItems.comments") }).getByRole("link", { name: "the notes" });
      assert.equal(await comment.getAttribute("href"), null);
      assert.deepEqual(await effectsOf(page, seen, () => comment.click({ button: "middle" })), { pages: [], navigations: [], opens: [], asked: 1, urlKept: true });
      assert.equal(existsSync(openerLog), false);

      // Accepted, the one command goes out with the address as written and the back end opens it,
      // still in a page that has not moved.
      seen.answer = true;
      const accepted = await effectsOf(page, seen, () => guide.click({ button: "middle" }));
      assert.deepEqual(accepted, { pages: [], navigations: [], opens: [GUIDE], asked: 1, urlKept: true });
      for (let attempt = 0; attempt < 50 && !existsSync(openerLog); attempt++) await page.waitForTimeout(100);
      assert.deepEqual(readFileSync(openerLog, "utf8").trim().split("\n"), [GUIDE]);
      assert.deepEqual(opened.problems.filter((p) => !p.startsWith("Failed to load resource")), []);
    } finally {
      await opened.close();
    }
  });
});
