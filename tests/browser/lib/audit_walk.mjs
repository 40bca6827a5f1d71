// A walk through every view and state of the program in one language, both themes and both
// window sizes, with the accessibility audit at each stop and the focus check in each modal.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { expectAccessible, modalFocusProblems } from "./audit.mjs";
import { chooseSourceBranch } from "./branch_choice.mjs";
import { buildRun } from "./build_runs.mjs";
import { launchBrowser } from "./browser.mjs";
import { startFakeUpdates } from "./fake_updates.mjs";
import { ORG, PAT, PROJECT } from "./pr_fixture.mjs";
import { text } from "./texts.mjs";
import { NUMBERED_ITEM, viewsFixture } from "./views_fixture.mjs";
import { chooseWorkspace, submitPat } from "./workspace.mjs";
import { withWorld } from "./world.mjs";

export const SIZES = [
  { width: 1280, height: 800 },
  { width: 800, height: 600 },
];
const REVIEWED_PR = 6;

const escape = (value) => value.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");

// The views' fixture with a failed run that has stages and a log, and a work item with
// comments, history and links.
function auditFixture() {
  const fixture = viewsFixture();
  const pipeline = fixture.extra.builds.definitions[1];
  const failed = buildRun(802, { id: pipeline.id, name: pipeline.name }, "completed", "failed");
  fixture.extra.builds.runs.push(failed);
  const record = (id, parentId, type, name, result, extra = {}) => ({ id, ...(parentId ? { parentId } : {}), type, name, state: "completed", result, ...extra });
  fixture.extra.builds.timelines[802] = [
    record("s-build", null, "Stage", "Build", "failed", { order: 1 }),
    record("j-linux", "s-build", "Job", "Linux", "failed", { order: 1 }),
    record("t-tests", "j-linux", "Task", "Run tests", "failed", { order: 1, log: { id: 5 } }),
  ];
  fixture.extra.builds.logs[802] = { 5: "Starting tests\n1 test failed" };
  const item = fixture.extra.workItems.items.find((candidate) => candidate.id === NUMBERED_ITEM);
  const link = (id) => `https://dev.azure.com/${ORG}/_apis/wit/workItems/${id}`;
  item.relations = [{ rel: "System.LinkTypes.Related", url: link(302), attributes: { name: "Related" } }];
  item.comments = [{ id: 1, text: "<p>First look</p>", createdBy: { displayName: "Jun Seo" }, createdDate: "2026-10-03T09:00:00Z" }];
  item.updates = [{ id: 1, revisedBy: { displayName: "Jun Seo" }, revisedDate: "2026-10-02T09:00:00Z", fields: { "System.State": { oldValue: "New", newValue: "Active" } } }];
  return fixture;
}

async function setLook(brinkel, page, { locale, theme }) {
  const { effectiveLocale, ...personalization } = (await brinkel.ipc("get_settings")).body.ok.personalization;
  void effectiveLocale;
  const answer = await brinkel.ipc("set_personalization", { personalization: { ...personalization, locale, theme } });
  assert.ok(answer.body && "ok" in answer.body, JSON.stringify(answer.body));
  await page.waitForFunction(
    ({ dark, lang }) => document.documentElement.classList.contains("dark") === dark && document.documentElement.lang === lang,
    { dark: theme === "dark", lang: locale },
  );
  // Colours change with a transition: the audit reads them once it has ended.
  await page.waitForTimeout(400);
}

function walker(page, locale, where, found) {
  const t = (key, args) => text(locale, key, args);
  const msg = (key, args) => t(`common.message.${key}`, args);
  const audit = (state) => expectAccessible(page, `${locale}, ${where}, ${state}`, found);
  const modal = async (dialog, opener, state) => {
    await dialog.waitFor();
    await audit(state);
    const problems = await modalFocusProblems(page, dialog, opener);
    found.push(...problems.map((problem) => `${locale}, ${where}, ${state}: modal focus: ${problem}`));
  };
  const sidebarEntry = (name) => page.locator("#workspace-sidebar").getByRole("button", { name: new RegExp(`^${escape(name)}`) }).first();
  const backToList = async () => {
    const back = page.getByRole("button", { name: msg("backToList") });
    if (await back.isVisible()) await back.click();
  };
  return { t, msg, audit, modal, sidebarEntry, backToList };
}

// `pass` picks other pull requests for each batch approval: approved ones are not offered again.
async function pullRequestViews(page, w, pass) {
  const { msg, t, audit, modal, sidebarEntry, backToList } = w;
  await sidebarEntry("Pull Requests").click();
  await backToList();
  for (const tab of ["createdByMe", "allActive", "assignedToMe"]) {
    await page.getByRole("tab", { name: new RegExp(`^${escape(msg(tab))}`) }).click();
    await page.locator("[data-pr-key]").first().waitFor();
    await audit(`pull request list ${tab}`);
  }

  // Batch approval: the selection, its question and its results.
  await page.getByRole("button", { name: msg("selectPrs") }).click();
  const boxes = page.getByRole("checkbox");
  await boxes.first().waitFor();
  for (let at = 3 * pass; at < 3 * pass + 3; at++) await boxes.nth(at).check();
  await audit("batch selection");
  const approve = page.getByRole("button", { name: t("pr.approveCount", { count: 3 }) });
  await approve.click();
  const question = page.getByRole("dialog", { name: msg("approveSelectedPrs") });
  await modal(question, approve, "batch question");
  await approve.click();
  // The last control confirms; how many it approves depends on the votes the fake holds.
  const confirm = question.getByRole("button").last();
  await page.waitForFunction((button) => !button.disabled, await confirm.elementHandle(), { timeout: 30_000 });
  await confirm.click();
  const results = page.getByRole("region", { name: msg("batchApprovalResults") });
  await results.getByRole("button", { name: msg("closeResults") }).waitFor({ timeout: 30_000 });
  await audit("batch results");
  await results.getByRole("button", { name: msg("closeResults") }).click();
  const leave = page.getByRole("button", { name: msg("cancel"), exact: true });
  if (await leave.isVisible()) await leave.click();

  // The detail with its files, diff and threads, the comment box and its presets, completion.
  await page.locator(`[data-pr-key$=":${REVIEWED_PR}"]`).first().click();
  await page.locator(`[data-pr-detail-id="${REVIEWED_PR}"]`).first().waitFor();
  await page.locator("button[data-file-path]").first().waitFor();
  await page.getByTestId("diff-scroll").locator("tr").first().waitFor();
  const box = page.locator("#pr-comment");
  await box.waitFor();
  await audit("pull request detail");
  await box.fill("/");
  await page.getByRole("option", { name: /LGTM/ }).waitFor();
  await audit("comment box with slash presets");
  await box.press("Escape");
  await box.fill("");
  const presets = page.getByRole("button", { name: new RegExp(`^${escape(msg("presets"))}`) });
  await presets.click();
  await page.getByRole("option", { name: /LGTM/ }).waitFor();
  await audit("comment box with the presets list");
  await page.keyboard.press("Escape");
  const complete = page.getByRole("button", { name: msg("completePr"), exact: true });
  await page.waitForFunction((button) => !button.disabled, await complete.elementHandle(), { timeout: 30_000 });
  await complete.click();
  await modal(page.getByRole("dialog", { name: msg("completePr") }), complete, "completion");
  await backToList();
}

async function pipelineViews(page, w) {
  const { msg, t, audit, modal, sidebarEntry } = w;
  await sidebarEntry("Pipelines").click();
  await page.getByTestId("pipeline-card").nth(1).waitFor();
  await audit("pipelines");
  await page.getByRole("button", { name: `api-ci ${msg("detailsVariant2")}` }).click();
  const failed = page.locator('[data-testid="run-card"][data-run-id="802"]');
  await failed.waitFor();
  await audit("run history");
  await failed.getByRole("button", { name: msg("runStages") }).click();
  const task = failed.locator('[data-record-id="t-tests"]');
  await task.getByRole("button", { name: msg("viewErrorLog") }).click();
  await task.getByTestId("failure-log-lines").waitFor();
  await audit("run stages and failure log");
  const remove = page.getByRole("button", { name: t("pipeline.deleteRunLabel", { number: "2026.802" }) });
  await remove.click();
  await modal(page.getByRole("alertdialog", { name: t("pipeline.deleteRunTitle") }), remove, "run deletion question");
}

async function workItemViews(page, w) {
  const { t, audit, modal, sidebarEntry } = w;
  await sidebarEntry("Work Items").click();
  const toList = page.getByRole("button", { name: t("workItems.toList") });
  if (await toList.isVisible()) await toList.click();
  const row = page.locator(`[data-work-item-row="${NUMBERED_ITEM}"]`);
  await row.waitFor();
  await audit("work items");
  await row.click();
  const detail = page.locator("[data-work-item-detail]");
  await detail.getByText("First look").waitFor();
  await audit("work item detail with comments and links");
  await detail.getByRole("tab", { name: t("workItems.updates") }).click();
  await detail.getByRole("list", { name: t("workItems.updates") }).waitFor();
  await audit("work item detail with history");
  await detail.getByRole("tab", { name: t("workItems.comments") }).click();
  // A draft, then another item: the question whether to drop it.
  await detail.getByRole("textbox", { name: t("workItems.comment") }).fill("half a thought");
  const toNext = page.getByRole("button", { name: t("workItems.toList") });
  const opener = (await toNext.isVisible()) ? toNext : page.locator('[data-work-item-row="302"]');
  await opener.click();
  await modal(page.getByRole("dialog", { name: t("workItems.discardTitle") }), opener, "discard question");
}

async function otherViews(page, w) {
  const { msg, t, audit, modal, sidebarEntry, backToList } = w;
  await page.getByRole("button", { name: t("repository.title"), exact: true }).click();
  await page.getByTestId("repositories-page").getByRole("list", { name: t("repository.title") }).getByRole("button", { name: "storefront", exact: true }).waitFor();
  await audit("repositories");

  await sidebarEntry("Pull Requests").click();
  await backToList();
  await page.getByRole("button", { name: t("pr.create"), exact: true }).first().click();
  await page.getByRole("listbox", { name: t("pr.create.repository") }).getByRole("option", { name: "storefront" }).click();
  await chooseSourceBranch(page, "feature/0001");
  await page.getByRole("button", { name: t("pr.create.checkChanges") }).click();
  await page.getByText(t("pr.create.readyHeading")).first().waitFor();
  await audit("pull request creation");
  await page.getByRole("button", { name: t("pr.create.cancel") }).first().click();
  const discard = page.getByRole("button", { name: t("pr.create.discard") });
  await discard.waitFor();
  await audit("pull request creation's discard question");
  await discard.click();

  await page.getByRole("button", { name: msg("settings"), exact: true }).click();
  const panel = page.getByTestId("settings-panel");
  await panel.waitFor();
  await audit("settings");
  const section = page.getByRole("region", { name: msg("quickComments") });
  const add = section.getByRole("button", { name: msg("add"), exact: true });
  await add.click();
  await modal(page.getByRole("dialog", { name: msg("addQuickComment") }), add, "quick-comment editor");
  const signOut = page.getByRole("button", { name: msg("signOutOfAllAccounts") });
  await signOut.click();
  await modal(page.getByRole("dialog", { name: t("settings.logoutTitle") }), signOut, "sign-out question");
  await panel.getByRole("button", { name: msg("checkForUpdates") }).click();
  const install = panel.getByRole("button", { name: msg("installUpdate") });
  await install.click();
  await modal(page.getByRole("dialog", { name: msg("updateBrinkel") }), install, "update dialog");

  const search = page.locator("header").getByRole("button", { name: new RegExp(escape(msg("openCommandPalette"))) });
  await search.click();
  const palette = page.getByRole("dialog", { name: msg("commandPalette") });
  await palette.getByRole("option", { name: /#42 / }).first().waitFor();
  await modal(palette, search, "palette");
}

async function auditTray(browser, brinkel, size, where, found) {
  const context = await browser.newContext({ viewport: size });
  try {
    const tray = await context.newPage();
    await tray.goto(brinkel.pageUrl("index.html?view=tray"));
    await tray.locator("main, body > div").first().waitFor();
    await tray.waitForLoadState("networkidle").catch(() => {});
    await tray.waitForTimeout(500);
    await expectAccessible(tray, `${where}, tray`, found);
  } finally {
    await context.close();
  }
}

// Every violation in every view and state in `locale` and `theme`, at both sizes; none is wanted.
export async function auditEveryView(browser, locale, theme) {
  const found = [];
  const updates = await startFakeUpdates({ version: "0.2.0" });
  try {
    await withWorld(auditFixture(), async ({ fake, start }) => {
      const brinkel = await start({ BRINKEL_TEST_ENDPOINTS: JSON.stringify({ ...fake.endpoints, update_manifest: updates.manifestUrl }) });
      const context = await browser.newContext({ viewport: SIZES[0] });
      const page = await context.newPage();
      try {
        await page.goto(brinkel.pageUrl());
        await setLook(brinkel, page, { locale, theme });
        const connect = page.getByRole("button", { name: text(locale, "common.message.connectWithAPersonalAccessToken") });
        for (const size of SIZES) {
          await page.setViewportSize(size);
          const where = `${locale}, ${theme}, ${size.width}×${size.height}`;
          await connect.waitFor();
          await expectAccessible(page, `${where}, sign-in`, found);
          await connect.click();
          await page.getByLabel("Personal Access Token").waitFor();
          await expectAccessible(page, `${where}, sign-in with a token`, found);
          await page.reload();
          await auditTray(browser, brinkel, size, `${where}, signed out`, found);
        }
        // The sign-in steps of every test speak English.
        await setLook(brinkel, page, { locale: "en", theme });
        await submitPat(page, "en", { org: ORG, pat: PAT });
        await chooseWorkspace(page, "en", { org: ORG, project: PROJECT });
        await setLook(brinkel, page, { locale, theme });
        for (const size of SIZES) {
          await page.setViewportSize(size);
          const where = `${theme}, ${size.width}×${size.height}`;
          const w = walker(page, locale, where, found);
          await pullRequestViews(page, w, SIZES.indexOf(size));
          await pipelineViews(page, w);
          await workItemViews(page, w);
          await otherViews(page, w);
          await auditTray(browser, brinkel, size, `${locale}, ${where}, signed in`, found);
        }
      } catch (error) {
        // What was found before the walk broke off is worth as much as the break.
        error.message += `\n--- found so far ---\n${found.join("\n")}`;
        throw error;
      } finally {
        await context.close();
      }
    });
  } finally {
    await updates.stop();
  }
  return found;
}

// The test of one language and theme, in a file of its own so that ctest runs the four side by side.
export function auditEveryViewTest(locale, theme) {
  let browser;
  before(async () => {
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
  });
  test(`every view in ${locale}, ${theme}, at 1280×800 and 800×600: no accessibility violation, every modal keeps the focus`, { timeout: 940_000 }, async () => {
    assert.deepEqual(await auditEveryView(browser, locale, theme), []);
  });
}
