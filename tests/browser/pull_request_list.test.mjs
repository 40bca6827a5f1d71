// The pull request list as assistive technology and a keyboard user meet it: its tree, its
// hint, a project switch, and where the focus goes after each way back.
import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { launchBrowser, openPage } from "./lib/browser.mjs";
import { expectedLists, makeFixture, makePullRequests, ORG, PAT, PROJECT, repositoryOf } from "./lib/pr_fixture.mjs";
import { text } from "./lib/texts.mjs";
import { organizationSelect, projectSelect, submitPat } from "./lib/workspace.mjs";
import { withSignedInPage as signedInPage } from "./lib/signed_in.mjs";
import { withWorld } from "./lib/world.mjs";

let browser;

before(async () => {
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
});

// 40 active pull requests of the project, and the other project's five.
function fortyInProject() {
  const all = makePullRequests();
  const shown = new Set(expectedLists(all).all_active.slice(0, 40).map((pr) => pr.pullRequestId));
  return all.filter((pr) => shown.has(pr.pullRequestId) || repositoryOf(pr).project !== PROJECT);
}

function withSignedInList(pullRequests, body) {
  return signedInPage(browser, makeFixture(pullRequests), { size: { width: 1280, height: 800 }, noProblems: true }, body);
}

const cardName = (pr) => text("en", "pr.cardAccessibleName", { p0: pr.pullRequestId, p1: pr.title, p2: repositoryOf(pr).name });
const allActiveTab = (page, count) =>
  page.getByRole("tab", { name: text("en", "common.message.valueValue", { p0: text("en", "common.message.allActive"), p1: count }), exact: true });

// The list items of an accessibility tree snapshot (Playwright's YAML), each with its name and
// the controls directly inside it, as "role name".
function itemsOfSnapshot(snapshot) {
  const unquote = (entry) => (entry.startsWith("'") && entry.endsWith("'") ? entry.slice(1, -1).replaceAll("''", "'") : entry);
  const named = (entry) => {
    const match = /^(\w+) "((?:[^"\\]|\\.)*)"/.exec(unquote(entry));
    return match && { role: match[1], name: match[2].replace(/\\(.)/g, "$1") };
  };
  const items = [];
  for (const line of snapshot.split("\n")) {
    const depth = /^( *)- /.exec(line)?.[1].length;
    const node = depth === undefined ? null : named(line.trim().slice(2).replace(/:$/, ""));
    if (!node) continue;
    if (depth === 2 && node.role === "listitem") items.push({ name: node.name, controls: [] });
    else if (depth === 4 && items.length > 0 && (node.role === "button" || node.role === "checkbox")) items.at(-1).controls.push(`${node.role} ${node.name}`);
  }
  return items;
}

test("each pull request is a list item named by its title, with one control that opens it and the checkbox beside it", async () => {
  const pullRequests = fortyInProject();
  const wanted = expectedLists(pullRequests).all_active;
  assert.equal(wanted.length, 40);
  await withSignedInList(pullRequests, async ({ page }) => {
    await allActiveTab(page, 40).click();
    const list = page.getByRole("tabpanel").getByRole("list", { name: text("en", "common.message.allActive") });
    await list.getByRole("listitem").nth(39).waitFor();
    const reviewRequested = (pr) => (pr.reviewers.some((r) => r.id === "u-mina" && r.vote === 0) ? text("en", "common.message.reviewRequested") : "");
    const items = itemsOfSnapshot(await list.ariaSnapshot());
    assert.deepEqual(
      items,
      wanted.map((pr) => ({ name: pr.title, controls: [`button ${cardName(pr)}${reviewRequested(pr)}`] })),
    );
    await page.getByText(text("en", "common.message.jKNavigateEnterDetails"), { exact: true }).waitFor();

    await page.getByRole("button", { name: text("en", "common.message.selectPrs") }).click();
    await list.getByRole("checkbox").first().waitFor();
    const selecting = itemsOfSnapshot(await list.ariaSnapshot());
    assert.deepEqual(
      selecting.map((item) => item.controls),
      wanted.map((pr) => [
        `button ${cardName(pr)}${reviewRequested(pr)}`,
        `checkbox ${text("en", "common.message.selectValuePrValueValue", { p0: repositoryOf(pr).name, p1: pr.pullRequestId, p2: pr.title })}`,
      ]),
    );
    // The checkbox ticks without opening the pull request, and a press on the card's text opens it.
    const first = list.getByRole("listitem").first();
    await first.getByRole("checkbox").check();
    assert.equal(await page.getByRole("heading", { name: `#${wanted[0].pullRequestId} ${wanted[0].title}` }).count(), 0);
    // A press on the card's text lands on its open control.
    const title = await first.getByText(wanted[0].title, { exact: true }).boundingBox();
    await page.mouse.click(title.x + title.width / 2, title.y + title.height / 2);
    await page.getByRole("heading", { name: `#${wanted[0].pullRequestId} ${wanted[0].title}`, exact: true }).waitFor();
  });
});

test("j, k and Enter move through the cards and open one; Escape comes back to that card", async () => {
  const pullRequests = fortyInProject();
  const wanted = expectedLists(pullRequests).all_active;
  await withSignedInList(pullRequests, async ({ page }) => {
    await allActiveTab(page, 40).click();
    const card = (pr) => page.getByRole("button", { name: cardName(pr) });
    await card(wanted[0]).waitFor();
    await page.locator("body").click({ position: { x: 5, y: 5 } });
    await page.keyboard.press("j");
    await page.keyboard.press("j");
    await page.keyboard.press("k");
    const focused = () => page.evaluate(() => document.activeElement?.getAttribute("aria-label") ?? document.activeElement?.tagName);
    assert.ok((await focused()).startsWith(cardName(wanted[1])), await focused());
    // The focus ring is the card's: the open control covers it.
    const item = page.getByRole("tabpanel").getByRole("listitem").nth(1);
    const [control, box] = await Promise.all([card(wanted[1]).boundingBox(), item.boundingBox()]);
    // Inside the card's one-pixel border.
    for (const [edge, inner, outer] of [["left", control.x, box.x], ["top", control.y, box.y], ["right", box.x + box.width, control.x + control.width], ["bottom", box.y + box.height, control.y + control.height]]) {
      assert.ok(Math.abs(inner - outer) <= 1.5, `the open control's ${edge} edge is ${inner - outer} px off the card's`);
    }
    assert.notEqual(await card(wanted[1]).evaluate((el) => getComputedStyle(el).boxShadow), "none");

    await page.keyboard.press("Enter");
    await page.getByRole("heading", { name: `#${wanted[1].pullRequestId} ${wanted[1].title}`, exact: true }).waitFor();
    await page.keyboard.press("Escape");
    await card(wanted[1]).waitFor();
    await page.waitForFunction((name) => document.activeElement?.getAttribute("aria-label")?.startsWith(name), cardName(wanted[1]));
  });
});

// How fast the list comes is the benchmark's to measure; here the bound only tells a list drawn
// on the choice from one drawn at the next poll (60 s), on a machine that runs the other tests too.
const DRAWN_ON_CHOICE_MS = 15_000;

test("a newly chosen project's list is drawn on the choice, not at the next poll", async () => {
  const pullRequests = makePullRequests();
  await withWorld(makeFixture(pullRequests), async ({ start }) => {
    const brinkel = await start();
    const opened = await openPage(browser, brinkel.pageUrl());
    try {
      const { page } = opened;
      await submitPat(page, "en", { org: ORG, pat: PAT });
      const organizations = organizationSelect(page, "en");
      await organizations.locator("option", { hasText: ORG }).waitFor({ state: "attached" });
      await organizations.selectOption({ label: ORG });
      const projects = projectSelect(page, "en");
      await projects.locator("option", { hasText: PROJECT }).waitFor({ state: "attached" });
      await page.waitForFunction((element) => !element.disabled, await projects.elementHandle());
      // The first choice after signing in, then back and forth: the last finds the first
      // project's lists in the page's cache.
      const choices = [
        [PROJECT, ["storefront", "payments-api", "design-system"]],
        ["Mobile", ["mobile-app"]],
        [PROJECT, ["storefront", "payments-api", "design-system"]],
        ["Mobile", ["mobile-app"]],
      ];
      for (const [project, repositories] of choices) {
        const started = Date.now();
        await projects.selectOption({ label: project });
        const ofProject = new RegExp(`^PR #\\d+ .*, repository (${repositories.join("|")})`);
        await page.getByRole("tabpanel").getByRole("button", { name: ofProject }).first().waitFor({ timeout: 40_000 });
        const took = Date.now() - started;
        assert.ok(took < DRAWN_ON_CHOICE_MS, `the ${project} list took ${took} ms to show its first card`);
      }
      assert.deepEqual(opened.problems, [], "the page reported no errors");
    } finally {
      await opened.close();
    }
  });
});
