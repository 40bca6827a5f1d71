// A signed-in page in a world of its own: the PAT sign-in and the test workspace, then `body`.
// The page closes after it; with `noProblems`, an error the page reported fails the test.
import assert from "node:assert/strict";
import { openPage } from "./browser.mjs";
import { ORG, PAT, PROJECT } from "./pr_fixture.mjs";
import { chooseWorkspace, submitPat } from "./workspace.mjs";
import { withWorld } from "./world.mjs";

export async function withSignedInPage(browser, fixture, { size, noProblems = false }, body) {
  await withWorld(fixture, async ({ home, fake, start }) => {
    const brinkel = await start();
    const opened = await openPage(browser, brinkel.pageUrl());
    try {
      if (size) await opened.page.setViewportSize(size);
      await submitPat(opened.page, "en", { org: ORG, pat: PAT });
      await chooseWorkspace(opened.page, "en", { org: ORG, project: PROJECT });
      await body({ page: opened.page, fake, home });
      if (noProblems) assert.deepEqual(opened.problems, [], "the page reported no errors");
    } finally {
      await opened.close();
    }
  });
}
