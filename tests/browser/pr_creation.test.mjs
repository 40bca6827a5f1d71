import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { chooseSourceBranch } from "./lib/branch_choice.mjs";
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

const t = (key, args) => text("en", key, args);
const STOREFRONT = REPOSITORIES.find((repository) => repository.name === "storefront");
const EXISTING_ID = 500;

// Creation needs project ids in the service's GUID form; the storefront gets feature branches,
// and feature/0003 already has an active pull request into main.
function fixture() {
  const made = makeFixture([
    {
      pullRequestId: EXISTING_ID,
      title: "Existing change",
      status: "active",
      createdBy: { id: "u-jun", displayName: "Jun Seo" },
      creationDate: "2026-11-02T09:00:00Z",
      sourceRefName: "refs/heads/feature/0003",
      targetRefName: "refs/heads/main",
      repository: { id: STOREFRONT.id },
      reviewers: [],
      mergeStatus: "succeeded",
      isDraft: false,
    },
  ]);
  const guids = { "proj-fab-ops": "1f0a0000-7a2b-4c1d-9e3f-000000000001", "proj-mobile": "1f0a0000-7a2b-4c1d-9e3f-000000000002", "proj-web": "1f0a0000-7a2b-4c1d-9e3f-000000000003" };
  for (const organization of made.organizations) {
    organization.projects = organization.projects.map((project) => ({ ...project, id: guids[project.id] }));
  }
  made.repositories = made.repositories.map((repository) => (repository === STOREFRONT || repository.id === STOREFRONT.id ? { ...repository, extraBranches: 3 } : repository));
  return made;
}

async function startCreation(page) {
  // Back from an open pull request to the list, whose toolbar has the button.
  const back = page.getByRole("button", { name: t("common.message.backToList") });
  if (await back.isVisible()) await back.click();
  await page.getByRole("button", { name: t("pr.create"), exact: true }).click();
  const repositories = page.getByRole("listbox", { name: t("pr.create.repository") });
  await repositories.getByRole("option", { name: "storefront" }).click();
}

async function chooseSource(page, name) {
  await chooseSourceBranch(page, name);
  // The target's open list also names "main", so the form's own line is what shows that both
  // branches are chosen.
  await page.getByTestId("pr-create-panel").getByText(`${name} → main`, { exact: true }).waitFor();
}

async function checkAndWrite(page, title) {
  await page.getByRole("button", { name: t("pr.create.checkChanges") }).click();
  await page.getByText(t("pr.create.readyHeading")).waitFor();
  await page.getByLabel(`${t("pr.create.title")} *`).fill(title);
}

// The panel's primary action, whose name ends with its shortcut.
const submitButton = (page) => page.getByTestId("pr-create-panel").getByRole("button", { name: new RegExp(`^${t("pr.create")}`) });

const creationPosts = async (fake) =>
  (await fake.writes()).filter((write) => write.method === "POST" && write.path.endsWith(`/repositories/${STOREFRONT.id}/pullrequests`));

// The created pull request opens in the pull request view, over the "created by me" list that
// holds it.
async function expectCreatedByMe(page, title) {
  const heading = page.locator("h1[data-pr-detail-id]", { hasText: title });
  await heading.waitFor();
  const id = await heading.getAttribute("data-pr-detail-id");
  const tab = page.getByRole("tab", { name: new RegExp(`^${t("common.message.createdByMe")}`), includeHidden: true });
  assert.equal(await tab.getAttribute("aria-selected"), "true");
  await page.locator(`[data-pr-key="${STOREFRONT.id}:${id}"]`).first().waitFor({ state: "attached" });
}

test("a pull request is created once, an unconfirmed one is inspected, an existing one blocks", async () => {
  await withWorld(fixture(), async ({ fake, start }) => {
    const brinkel = await start();
    const opened = await openPage(browser, brinkel.pageUrl());
    const page = opened.page;
    try {
      await submitPat(page, "en", { org: ORG, pat: PAT });
      await chooseWorkspace(page, "en", { org: ORG, project: PROJECT });

      // From a feature branch into main: one POST with the title and the branches.
      await startCreation(page);
      await chooseSource(page, "feature/0001");
      await checkAndWrite(page, "Add checkout flow");
      await submitButton(page).click();
      await expectCreatedByMe(page, "Add checkout flow");
      let posts = await creationPosts(fake);
      assert.equal(posts.length, 1);
      const sent = posts[0].body;
      assert.deepEqual(
        { title: sent.title, sourceRefName: sent.sourceRefName, targetRefName: sent.targetRefName, isDraft: sent.isDraft },
        { title: "Add checkout flow", sourceRefName: "refs/heads/feature/0001", targetRefName: "refs/heads/main", isDraft: false },
      );

      // The service creates the next one but its answer is lost, and so is the first look.
      await fake.setCreationFailure(true);
      let inspections = 0;
      await page.route("**/ipc", async (route) => {
        const call = route.request().postDataJSON();
        if (call?.cmd === "inspect_pr_creation" && inspections++ === 0) return route.abort("connectionreset");
        return route.continue();
      });
      await startCreation(page);
      await chooseSource(page, "feature/0002");
      await checkAndWrite(page, "Speed up search");
      await submitButton(page).click();
      await page.getByText(t("pr.create.unknown")).waitFor();
      // Locked: nothing leads away while the outcome is open.
      assert.equal(await page.getByRole("button", { name: t("pr.create.cancel"), exact: true }).first().isDisabled(), true);
      assert.equal(await page.locator("#workspace-sidebar").evaluate((nav) => nav.inert), true);
      await page.getByRole("button", { name: t("pr.create.inspect") }).click();
      // Found by the inspection: named as the active pull request of these branches, with a way to it.
      await page.getByText(t("pr.create.existing")).first().waitFor();
      const found = page.getByRole("button", { name: new RegExp(`^${t("pr.create.open", { id: "\\d+" })}$`) });
      await found.waitFor();
      const foundId = /\d+/.exec(await found.textContent())[0];
      await found.click();
      await page.locator(`[data-pr-detail-id="${foundId}"]`).first().waitFor();
      posts = await creationPosts(fake);
      assert.equal(posts.filter((post) => post.body.title === "Speed up search").length, 1);
      assert.equal(posts.length, 2);
      await page.unroute("**/ipc");

      // An active pull request for the same branches is the blocker, with a way to it.
      await startCreation(page);
      await chooseSource(page, "feature/0003");
      await page.getByRole("button", { name: t("pr.create.checkChanges") }).click();
      await page.getByText(t("pr.create.existing")).first().waitFor();
      const link = page.getByRole("button", { name: t("pr.create.open", { id: EXISTING_ID }) });
      await link.waitFor();
      await link.click();
      await page.locator(`[data-pr-detail-id="${EXISTING_ID}"]`).first().waitFor();
      assert.equal((await creationPosts(fake)).length, 2);
    } finally {
      await opened.close();
    }
  });
});
