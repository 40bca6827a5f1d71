// A daily walk through the views at both window sizes and in both themes: texts readable against
// what they are drawn on, nothing cut or run out of its card, and the update notice over no control.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { chooseSourceBranch } from "./lib/branch_choice.mjs";
import { launchBrowser } from "./lib/browser.mjs";
import { startFakeUpdates } from "./lib/fake_updates.mjs";
import { boxesOutsideCards, coveredControls, cutTexts, faintTexts, settledProblems } from "./lib/page_checks.mjs";
import { ORG, PAT, PROJECT } from "./lib/pr_fixture.mjs";
import { text } from "./lib/texts.mjs";
import { LONG_TITLE, LONG_TITLE_PR, NUMBERED_ITEM, viewsFixture } from "./lib/views_fixture.mjs";
import { chooseWorkspace, submitPat } from "./lib/workspace.mjs";
import { withWorld } from "./lib/world.mjs";

let browser;

before(async () => {
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
});

const t = (key, args) => text("en", key, args);
const SIZES = [
  { width: 1280, height: 800 },
  { width: 800, height: 600 },
];
const NOTICE = `aside[aria-label="${t("common.message.newUpdateNotification")}"]`;

async function expectNone(probe, what) {
  assert.deepEqual(await settledProblems(probe, 5_000), [], what);
}

function sidebarEntry(page, name) {
  return page.locator("#workspace-sidebar").getByRole("button", { name: new RegExp(`^${name}`) }).first();
}

async function checkWorkItems(page, where) {
  await sidebarEntry(page, "Work Items").click();
  // A narrow window shows one pane: back to the list first.
  const toList = page.getByRole("button", { name: t("workItems.toList") });
  if (await toList.isVisible()) await toList.click();
  const row = page.locator(`[data-work-item-row="${NUMBERED_ITEM}"]`);
  await row.waitFor();
  // The service's light yellow and grey as text read 1.5:1 and 2:1 on white.
  await expectNone(() => faintTexts(page, "[data-work-item-row]"), `work item rows, ${where}`);
  await row.click();
  await page.locator("[data-work-item-heading]").filter({ hasText: "Checkout fails after the coupon step" }).waitFor();
  await expectNone(() => faintTexts(page, "[data-work-item-detail] header"), `work item header, ${where}`);
  // The header sticks over the scrolling fields: nothing may read through it.
  const header = await page.locator("[data-work-item-detail] header").evaluate((element) => getComputedStyle(element).backgroundColor);
  assert.doesNotMatch(header, /rgba\(.*, 0(\.\d+)?\)|transparent|oklab\(.* \/ 0\.\d+\)/, `the work item header is opaque, ${where}: ${header}`);
  // The numbered list keeps its numbers.
  const marker = await page.locator("[data-work-item-html] ol").first().evaluate((list) => getComputedStyle(list).listStyleType);
  assert.equal(marker, "decimal", `the description's numbered list, ${where}`);
  await page.getByRole("button", { name: t("workItems.post"), exact: true }).waitFor();
  await expectNone(() => coveredControls(page, NOTICE), `controls under the update notice in the work items, ${where}`);
}

async function checkPipelines(page, where) {
  await sidebarEntry(page, "Pipelines").click();
  await page.getByTestId("pipeline-card").nth(1).waitFor();
  await expectNone(() => boxesOutsideCards(page, '[data-testid="pipeline-card"]'), `pipeline cards, ${where}`);
  await expectNone(() => faintTexts(page, '[data-testid="pipeline-card"]'), `pipeline cards' texts, ${where}`);
}

async function checkSidebar(page, where) {
  await expectNone(() => cutTexts(page, "#workspace-sidebar"), `sidebar texts, ${where}`);
  const lines = await page
    .getByTestId("cache-card")
    .evaluate((card) =>
      [...card.querySelectorAll("span")]
        .filter((span) => /^(SQLite Cache|AES-256)$/.test(span.textContent))
        .map((span) => {
          const box = span.getBoundingClientRect();
          return box.top + box.height / 2;
        }),
    );
  assert.equal(lines.length, 2);
  assert.ok(Math.abs(lines[0] - lines[1]) < 6, `"SQLite Cache" and "AES-256" on one line, ${where}: ${lines}`);
}

async function checkCreation(page, where) {
  await sidebarEntry(page, "Pull Requests").click();
  const back = page.getByRole("button", { name: t("common.message.backToList") });
  if (await back.isVisible()) await back.click();
  await page.getByRole("button", { name: t("pr.create"), exact: true }).first().click();
  await page.getByRole("listbox", { name: t("pr.create.repository") }).getByRole("option", { name: "storefront" }).click();
  // The target comes preset with the default branch and its chip: the name stays whole.
  await chooseSourceBranch(page, "feature/0001");
  await expectNone(() => cutTexts(page, '[data-picker="target"] span[title="main"]'), `the target branch's name, ${where}`);
  // The fake locks only the default branch: the padlock marks it and no other.
  const padlocked = await page.locator('[data-picker] [role="img"]').evaluateAll((marks) => marks.map((mark) => mark.parentElement.querySelector("[title]")?.getAttribute("title")));
  assert.ok(padlocked.length > 0 && padlocked.every((name) => name === "main"), `padlocks on ${padlocked}, ${where}`);
  await page.getByRole("button", { name: t("pr.create.checkChanges") }).click();
  await page.getByText(t("pr.create.readyHeading")).first().waitFor();
  await expectNone(() => faintTexts(page, "main"), `the creation page, ${where}`);
  await page.getByRole("button", { name: t("pr.create.cancel") }).first().click();
  const discard = page.getByRole("button", { name: t("pr.create.discard") });
  if (await discard.isVisible().catch(() => false)) await discard.click();
}

async function checkDetail(page, where) {
  await sidebarEntry(page, "Pull Requests").click();
  await page.getByRole("tab", { name: new RegExp(`^${t("common.message.allActive")}`) }).click();
  await page.getByRole("button", { name: new RegExp(`#${LONG_TITLE_PR}\\b`) }).first().click();
  const heading = page.getByRole("heading", { name: `#${LONG_TITLE_PR} ${LONG_TITLE}` });
  await heading.waitFor();
  // The title takes the width of the page, not half of it beside the badge and the link.
  const [titleWidth, pageWidth] = await heading.evaluate((h1) => [h1.getBoundingClientRect().width, h1.closest("main").clientWidth]);
  assert.ok(titleWidth > 0.75 * (pageWidth - 40), `the title is ${Math.round(titleWidth)} px of ${pageWidth}, ${where}`);
  const bar = page.getByRole("region", { name: t("common.message.prReviewActions") });
  await bar.getByRole("button", { name: t("common.message.approve"), exact: true }).waitFor();
  const barColour = await bar.evaluate((element) => getComputedStyle(element).backgroundColor);
  assert.doesNotMatch(barColour, /rgba\(.*, 0(\.\d+)?\)|transparent|oklab\(.* \/ 0\.\d+\)/, `the vote bar is opaque, ${where}: ${barColour}`);
  await expectNone(() => faintTexts(page, `[aria-label="${t("common.message.prReviewActions")}"]`), `the vote bar, ${where}`);
  // Under the pointer a filled button keeps its text readable.
  const reject = bar.getByRole("button", { name: t("common.message.reject"), exact: true });
  await reject.hover();
  await expectNone(() => faintTexts(page, `[aria-label="${t("common.message.prReviewActions")}"]`), `the vote bar under the pointer, ${where}`);
  // Scrolled to its end, the page shows its last line above the bar.
  const help = page.getByText(t("common.message.jKFilesHunksSpaceViewedCtrlCmdEnterApproveEscList"));
  await help.waitFor();
  // The diff and the threads still come in and grow the page: scroll until its end holds.
  await page.locator("main").evaluate(async (main) => {
    for (let steady = 0; steady < 3; ) {
      const before = main.scrollHeight;
      main.scrollTop = main.scrollHeight;
      await new Promise((resolve) => setTimeout(resolve, 200));
      steady = main.scrollHeight === before && main.scrollTop + main.clientHeight >= main.scrollHeight - 1 ? steady + 1 : 0;
    }
  });
  const [helpBottom, barTop] = [(await help.boundingBox()).y + (await help.boundingBox()).height, (await bar.boundingBox()).y];
  assert.ok(helpBottom <= barTop, `the keyboard help ends at ${helpBottom}, the bar starts at ${barTop}, ${where}`);
  await expectNone(() => coveredControls(page, NOTICE), `controls under the update notice in the detail, ${where}`);
}

test("every view reads and fits at 1280×800 and 800×600, light and dark, with the update notice over no control", { timeout: 480_000 }, async () => {
  const updates = await startFakeUpdates({ version: "0.2.0" });
  try {
    await withWorld(viewsFixture(), async ({ fake, start }) => {
      const brinkel = await start({ BRINKEL_TEST_ENDPOINTS: JSON.stringify({ ...fake.endpoints, update_manifest: updates.manifestUrl }) });
      const context = await browser.newContext({ viewport: SIZES[0] });
      const page = await context.newPage();
      try {
        await page.goto(brinkel.pageUrl());
        await submitPat(page, "en", { org: ORG, pat: PAT });
        await chooseWorkspace(page, "en", { org: ORG, project: PROJECT });
        // A check made in the settings brings the notice to every other view.
        await page.getByRole("button", { name: t("common.message.settings"), exact: true }).click();
        await page.getByTestId("settings-panel").getByRole("button", { name: t("common.message.checkForUpdates") }).click();
        await sidebarEntry(page, "Work Items").click();
        await page.locator(NOTICE).getByText("0.2.0").waitFor();

        const { effectiveLocale, ...personalization } = (await brinkel.ipc("get_settings")).body.ok.personalization;
        assert.equal(effectiveLocale, "en");
        for (const theme of ["light", "dark"]) {
          const answer = await brinkel.ipc("set_personalization", { personalization: { ...personalization, theme } });
          assert.ok(answer.body && "ok" in answer.body, JSON.stringify(answer.body));
          await page.waitForFunction((dark) => document.documentElement.classList.contains("dark") === dark, theme === "dark");
          for (const size of SIZES) {
            await page.setViewportSize(size);
            const where = `${theme}, ${size.width}×${size.height}`;
            await checkWorkItems(page, where);
            await checkPipelines(page, where);
            await checkCreation(page, where);
            await checkDetail(page, where);
            // With the widest entry in its bold active form.
            await checkSidebar(page, where);
          }
        }
      } finally {
        await context.close();
      }
    });
  } finally {
    await updates.stop();
  }
});
