// The target picker takes the repository's default branch by itself, and the source's open list
// then leaves that branch out, so every option below it moves up a row. A click aimed before the
// move lands on the next branch, or its press and release on two rows and so on neither. The
// source is chosen once the target shows the preset, as a user would after the list stops moving.
export async function chooseSourceBranch(page, name, preset = "main") {
  await page.locator('[data-picker="target"] [data-branch-name]').getByText(preset, { exact: true }).waitFor();
  await page.locator('[data-picker="source"]').getByRole("option", { name, exact: true }).click();
}
