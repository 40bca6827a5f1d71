// The steps every signed-in browser test starts with: the PAT sign-in and the workspace choice,
// as a user makes them.
import { text } from "./texts.mjs";

// From the start screen through the PAT form; leaves the page where the back end's answer shows.
export async function submitPat(page, locale, { org, pat }) {
  await page.getByRole("button", { name: text(locale, "common.message.connectWithAPersonalAccessToken") }).click();
  await page.getByLabel("Organization").fill(org);
  await page.getByLabel("Personal Access Token").fill(pat);
  await page.getByRole("button", { name: text(locale, "common.message.connect"), exact: true }).click();
}

export function organizationSelect(page, locale) {
  return page.getByRole("combobox", { name: text(locale, "common.message.chooseOrganization") });
}

export function projectSelect(page, locale) {
  return page.getByRole("combobox", { name: text(locale, "common.message.chooseProject") });
}

// Picks the organisation and the project by their names once the selector offers them.
export async function chooseWorkspace(page, locale, { org, project }) {
  const organizations = organizationSelect(page, locale);
  await organizations.locator("option", { hasText: org }).waitFor({ state: "attached" });
  await organizations.selectOption({ label: org });
  const projects = projectSelect(page, locale);
  await projects.locator("option", { hasText: project }).waitFor({ state: "attached" });
  await waitEnabled(projects);
  await projects.selectOption({ label: project });
}

async function savedSelection(brinkel) {
  const { body } = await brinkel.ipc("get_workspace_selection");
  return body?.ok ?? null;
}

// The saved selection is written after the choice shows; a restart must not overtake it.
export async function waitForSavedSelection(brinkel, projectId) {
  for (let attempt = 0; attempt < 100; attempt++) {
    if ((await savedSelection(brinkel))?.projectId === projectId) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`the workspace selection was not saved: ${JSON.stringify(await savedSelection(brinkel))}`);
}

// The label of the selected option of a workspace select, once it has one.
export async function selectedLabel(select) {
  return select.evaluate((element) => element.selectedOptions[0]?.textContent ?? "");
}

async function waitEnabled(locator) {
  await locator.page().waitForFunction((element) => !element.disabled, await locator.elementHandle());
}

