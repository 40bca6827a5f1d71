// The pull request list of 10,000 pull requests in Chromium over the loopback shell, against
// the fake service. Two figures:
// - first card: from the choice of the project in the workspace selector until the first card
//   of the list is drawn inside the visible part of the page, for a project of 40 pull requests
//   and one of 10,000, in rounds that alternate the two (each round a reloaded page, so that
//   the page's own cache holds neither list). Target: 10,000 within 40's median plus 50 %.
// - j and k: on the "All active" tab of the 10,000, from each keydown to the end of the first
//   frame after it, once the focus is on the card the press moved to. Targets: median at most
//   16 ms, 90th percentile at most 33 ms. Also the most cards the page held at any moment.
// Needs BRINKEL_BIN and FAKE_ADO_BIN; run inside tests/tools/private_keyring.sh, as the browser
// tests run.
//
//   node bench/browser/pr_list.mjs [--rounds=N] [--presses=N] [--metrics=1] [--trace-ipc=1] [--profile=PREFIX] [--screenshot=FILE]
// (--metrics: the main thread's work per press; --trace-ipc: each choice's IPC calls by name,
// with when each was sent, reached the back end, began and ended its answer, the reading of
// each large answer and the page's layouts and work until its first card;
// --profile: Chrome's performance trace of each timed choice as PREFIX-<project>-<round>.json,
// for Chrome's performance panel, its categories from TRACE_CATEGORIES (comma-separated) if
// set, or with --cpu-profile=1 the script's profile as .cpuprofile)
import { writeFileSync } from "node:fs";
import { launchBrowser, openPage } from "../../tests/browser/lib/browser.mjs";
import { ME, ORG, PAT, REPOSITORIES } from "../../tests/browser/lib/pr_fixture.mjs";
import { text } from "../../tests/browser/lib/texts.mjs";
import { chooseWorkspace, projectSelect, submitPat, waitForSavedSelection } from "../../tests/browser/lib/workspace.mjs";
import { withWorld } from "../../tests/browser/lib/world.mjs";
import { fixed, summary } from "./summary.mjs";

const option = (name) => process.argv.find((arg) => arg.startsWith(`--${name}=`))?.split("=")[1];
const rounds = Number(option("rounds") ?? 8);
const presses = Number(option("presses") ?? 60);
const LONG = 10_000;
const SHORT = 40;
const MEDIAN_MS = 16;
const P90_MS = 33;
const CARD_LIMIT = 200;
const FIRST_CARD_FACTOR = 1.5;

const BIG = { id: "proj-web", name: "Web" };
const SMALL = { id: "proj-small", name: "Small" };
const SMALL_REPOSITORY = { id: "3f1c0a5e-0004-4c1b-9c61-aa0000000004", name: "small-repo", project: SMALL.name };
const OTHERS = [
  { id: "u-jun", displayName: "Jun Seo" },
  { id: "u-ada", displayName: "Ada Byrne" },
];
const BASE_TIME = Date.parse("2026-11-02T09:00:00Z");

// Active pull requests in the service's shape; a third ask me for a review, a quarter are mine.
function pullRequests(count, repositories, firstId) {
  return Array.from({ length: count }, (_, index) => {
    const id = firstId + index;
    const repository = repositories[index % repositories.length];
    const creator = id % 4 === 0 ? ME : OTHERS[id % 2];
    const reviewers = [{ ...OTHERS[(id + 1) % 2], vote: 0, isRequired: false }];
    if (id % 3 === 0 && creator !== ME) reviewers.push({ ...ME, vote: 0, isRequired: false });
    return {
      pullRequestId: id,
      title: `${["Fix", "Add", "Refactor", "Speed up"][id % 4]} ${repository.name} change ${id}`,
      description: `Change ${id}.`,
      status: "active",
      createdBy: creator,
      creationDate: new Date(BASE_TIME + index * 60_000).toISOString(),
      sourceRefName: `refs/heads/feature/change-${id}`,
      targetRefName: "refs/heads/main",
      repository: { id: repository.id },
      reviewers,
      mergeStatus: "succeeded",
      isDraft: false,
      lastMergeSourceCommit: { commitId: `${id.toString(16).padStart(8, "0")}${"a".repeat(32)}` },
    };
  });
}

const FIXTURE = {
  profile: ME,
  organizations: [{ id: "org-contoso", name: ORG, projects: [SMALL, BIG] }],
  pats: [PAT],
  repositories: [...REPOSITORIES, SMALL_REPOSITORY],
  pullRequests: [...pullRequests(LONG, REPOSITORIES, 1), ...pullRequests(SHORT, [SMALL_REPOSITORY], 20_001)],
};

// Installed before the page's scripts. `__firstCard(since, repositories)` resolves with the milliseconds from
// `since` to the first frame in which a card of one of `repositories` is drawn inside the visible
// part of the main area (the project chosen before may still show its own for a moment).
// `__press(expected)` resolves with the milliseconds from the last keydown to the end of the
// first frame after it, once the focused card is the `expected` one; every frame also counts
// the cards in the page.
function instrument({ parses }) {
  window.__cards = { max: 0 };
  window.__ipc = { open: 0, lastEnd: 0, parses: [] };
  // Only when asked: each answer's reading into script values (start, end, length of its text).
  if (parses) {
    Response.prototype.json = async function () {
      const body = await this.text();
      const start = performance.now();
      const value = JSON.parse(body);
      window.__ipc.parses.push([start, performance.now(), body.length]);
      return value;
    };
  }
  const fetch = window.fetch.bind(window);
  window.__ipc.calls = [];
  window.fetch = async (...args) => {
    window.__ipc.open += 1;
    const call = { cmd: parses ? String(JSON.parse(args[1]?.body ?? "{}").cmd) : "", start: performance.now(), end: null };
    window.__ipc.calls.push(call);
    try {
      return await fetch(...args);
    } finally {
      window.__ipc.open -= 1;
      window.__ipc.lastEnd = call.end = performance.now();
    }
  };
  const count = () => {
    const cards = document.querySelectorAll("[data-pr-key]").length;
    if (cards > window.__cards.max) window.__cards.max = cards;
  };
  const drawn = (repositories) => {
    const main = document.querySelector("main");
    if (!main) return false;
    const view = main.getBoundingClientRect();
    return [...document.querySelectorAll("[data-pr-key]")].some((card) => {
      if (!repositories.includes(card.dataset.prKey.split(":")[0])) return false;
      const box = card.getBoundingClientRect();
      return box.height > 0 && box.width > 0 && box.bottom > view.top && box.top < view.bottom;
    });
  };
  window.__firstCard = (since, repositories) =>
    new Promise((resolve) => {
      const look = () => {
        count();
        if (drawn(repositories)) resolve(performance.now() - since);
        else requestAnimationFrame(look);
      };
      look();
    });
  let lastKey = null;
  window.addEventListener("keydown", (event) => (lastKey = { at: event.timeStamp, end: null }), true);
  window.addEventListener(
    "keydown",
    (event) => {
      const press = lastKey;
      // After the page's handlers: the next frame is the one that shows what they did.
      requestAnimationFrame(() => setTimeout(() => (press.end = performance.now() - event.timeStamp), 0));
    },
    false,
  );
  window.__press = (expected) =>
    new Promise((resolve, reject) => {
      const look = () => {
        count();
        if (lastKey?.end === null || lastKey === null) return requestAnimationFrame(look);
        const focused = document.activeElement?.getAttribute("data-pr-key");
        if (focused !== expected) return reject(new Error(`the focus is on ${focused}, not ${expected}`));
        resolve(lastKey.end);
      };
      look();
    });
}

const cardKey = (pr) => `${pr.repository.id}:${pr.pullRequestId}`;
// The order the list shows: newest first.
const allActiveOrder = FIXTURE.pullRequests
  .filter((pr) => REPOSITORIES.some((repository) => repository.id === pr.repository.id))
  .sort((a, b) => Date.parse(b.creationDate) - Date.parse(a.creationDate) || b.pullRequestId - a.pullRequestId)
  .map(cardKey);

async function firstCardAfterChoice(page, project) {
  const select = projectSelect(page, "en");
  const cdp = option("trace-ipc") ? await page.context().newCDPSession(page) : null;
  const layouts = async () => {
    const { metrics } = await cdp.send("Performance.getMetrics");
    return Object.fromEntries(metrics.filter((m) => ["LayoutCount", "LayoutDuration", "ScriptDuration", "TaskDuration"].includes(m.name)).map((m) => [m.name, m.value]));
  };
  if (cdp) await cdp.send("Performance.enable");
  const before = cdp ? await layouts() : null;
  const since = await page.evaluate(() => performance.now());
  const repositories = FIXTURE.repositories.filter((repository) => repository.project === project.name).map((repository) => repository.id);
  const seen = page.evaluate(([start, ids]) => window.__firstCard(start, ids), [since, repositories]);
  await select.selectOption({ label: project.name });
  const ms = await seen;
  const calls = await page.evaluate(
    (start) =>
      performance
        .getEntriesByType("resource")
        .filter((entry) => entry.name.includes("/ipc") && entry.startTime >= start)
        .map((entry) => ({ start: entry.startTime - start, end: entry.responseEnd - start, bytes: entry.decodedBodySize, req: entry.requestStart - start, first: entry.responseStart - start })),
    since,
  );
  if (option("trace-ipc")) {
    const named = await page.evaluate((start) => window.__ipc.calls.filter((c) => c.start >= start).map((c) => `${c.cmd}@${Math.round(c.start - start)}-${c.end === null ? "…" : Math.round(c.end - start)}`), since);
    console.log("  ", named.join(" "));
    const parses = await page.evaluate((start) => window.__ipc.parses.filter(([at]) => at >= start).map(([at, end, size]) => [Math.round(at - start), Math.round(end - start), size]), since);
    const after = await layouts();
    const work = Object.entries(after).map(([name, value]) => `${name} ${name.endsWith("Count") ? value - before[name] : Math.round((value - before[name]) * 1000)}`).join(", ");
    console.log(project.name, Math.round(ms), JSON.stringify(calls.map((c) => [Math.round(c.start), Math.round(c.req), Math.round(c.first), Math.round(c.end), c.bytes])), "parsed", JSON.stringify(parses.filter(([, , size]) => size > 1000)), `(${work})`);
    await cdp.detach();
  }
  // The page's own part: from the end of the largest answer received before the card was drawn
  // (the shown tab's list) to the card.
  const list = calls.filter((call) => call.end <= ms).sort((a, b) => b.bytes - a.bytes)[0];
  return { ms, page: list ? ms - list.end : ms };
}

// The restored project's three lists are all in and the page has asked nothing for half a
// second: no read of the project shown before is still out when the other is chosen.
async function allTabsCounted(page) {
  await page.waitForFunction(() => {
    const tabs = [...document.querySelectorAll("[role='tab'][aria-label]")];
    const counted = tabs.length === 3 && tabs.every((tab) => /\(\d+\)$/.test(tab.getAttribute("aria-label")));
    return counted && window.__ipc.open === 0 && performance.now() - window.__ipc.lastEnd > 500;
  }, null, { polling: 100, timeout: 60_000 });
}

async function pageWithWorkspace(page, brinkel, project, profileName = null) {
  await page.reload();
  await page.locator("[data-pr-key]").first().waitFor();
  await allTabsCounted(page);
  const profiler = option("cpu-profile") && profileName ? await page.context().newCDPSession(page) : null;
  if (profiler) {
    await profiler.send("Profiler.enable");
    await profiler.send("Profiler.setSamplingInterval", { interval: 100 });
    await profiler.send("Profiler.start");
  } else if (profileName) {
    await page.context().browser().startTracing(page, {
      path: `${profileName}.json`,
      categories: process.env.TRACE_CATEGORIES?.split(",") ?? ["devtools.timeline", "disabled-by-default-devtools.timeline", "v8.execute", "disabled-by-default-v8.cpu_profiler", "blink", "loading", "netlog"],
    });
  }
  // The reload restored the other project; the list of `project` is in no cache of the page.
  const seen = await firstCardAfterChoice(page, project);
  if (profiler) {
    writeFileSync(`${profileName}.cpuprofile`, JSON.stringify((await profiler.send("Profiler.stop")).profile));
    await profiler.detach();
  } else if (profileName) await page.context().browser().stopTracing();
  await waitForSavedSelection(brinkel, project.id);
  return seen;
}

async function pressTimes(page, count) {
  const times = [];
  const activeIndex = async () => allActiveOrder.indexOf(await page.evaluate(() => document.activeElement?.getAttribute("data-pr-key")));
  let index = await activeIndex();
  for (let press = 0; press < count; press++) {
    const key = press < count / 2 ? "j" : "k";
    index = Math.min(allActiveOrder.length - 1, Math.max(0, index + (key === "j" ? 1 : -1)));
    await page.keyboard.press(key);
    times.push(await page.evaluate((expected) => window.__press(expected), allActiveOrder[index]));
  }
  return times;
}

// Frames are drawn as soon as there is something to draw, not at the display's next beat: a
// frame's end is then the end of the page's own work (the wait for the beat alone is up to
// 16.7 ms, and the "ignored key" line shows what is left of it).
const UNPACED = ["--disable-frame-rate-limit", "--disable-gpu-vsync"];

async function main() {
  const browser = await launchBrowser(UNPACED);
  try {
    await withWorld(FIXTURE, async ({ start }) => {
      const brinkel = await start();
      if (option("profile")) console.log(`back end pid ${brinkel.pid}`);
      const opened = await openPage(browser, brinkel.pageUrl());
      const { page } = opened;
      try {
        await page.setViewportSize({ width: 1280, height: 800 });
        await page.addInitScript(instrument, { parses: Boolean(option("trace-ipc")) });
        await submitPat(page, "en", { org: ORG, pat: PAT });
        await chooseWorkspace(page, "en", { org: ORG, project: SMALL.name });
        await page.locator("[data-pr-key]").first().waitFor();
        await waitForSavedSelection(brinkel, SMALL.id);

        // One warm-up of each side: the program's and the browser's first reads are not the list's.
        await pageWithWorkspace(page, brinkel, BIG);
        await pageWithWorkspace(page, brinkel, SMALL);
        // Each choice is of the project not shown, so the two sides take turns.
        const first = { [SHORT]: [], [LONG]: [] };
        const pagePart = { [SHORT]: [], [LONG]: [] };
        for (let round = 0; round < rounds; round++) {
          for (const project of [BIG, SMALL]) {
            const profileName = option("profile") ? `${option("profile")}-${project.name}-${round}` : null;
            const seen = await pageWithWorkspace(page, brinkel, project, profileName);
            first[project === BIG ? LONG : SHORT].push(seen.ms);
            pagePart[project === BIG ? LONG : SHORT].push(seen.page);
          }
        }
        // The page now shows the list of the project chosen last; the key presses need the long one.
        if ((await projectSelect(page, "en").evaluate((element) => element.selectedOptions[0]?.textContent)) !== BIG.name) {
          await firstCardAfterChoice(page, BIG);
        }
        const allActive = text("en", "common.message.allActive");
        await page.getByRole("tab", { name: new RegExp(`^${allActive}`) }).click();
        const list = page.getByRole("tabpanel").getByRole("list", { name: allActive });
        await list.locator("[data-pr-key]").first().waitFor();
        const setSize = await list.locator("li").first().getAttribute("aria-setsize");
        if (Number(setSize) !== LONG) throw new Error(`the list shown holds ${setSize} pull requests, not ${LONG}`);
        await list.locator("[data-pr-key]").first().focus();
        const cdp = await page.context().newCDPSession(page);
        await cdp.send("Performance.enable");
        const metrics = async () => Object.fromEntries((await cdp.send("Performance.getMetrics")).metrics.map((m) => [m.name, m.value]));
        const before = await metrics();
        const times = await pressTimes(page, presses);
        const after = await metrics();
        if (option("metrics")) {
          console.log(`card heights: ${await page.evaluate(() => [...new Set([...document.querySelectorAll("[data-pr-key]")].map((card) => card.closest("li").offsetHeight))].join(", "))}`);
          for (const name of ["TaskDuration", "ScriptDuration", "LayoutDuration", "RecalcStyleDuration", "LayoutCount", "RecalcStyleCount"]) {
            console.log(`${name}: ${((after[name] - before[name]) * (name.endsWith("Count") ? 1 : 1000 / presses)).toFixed(2)}${name.endsWith("Count") ? "" : " ms per press"}`);
          }
        }
        // The same measure for a key the page does nothing with: the wait for the next frame alone.
        const idle = [];
        for (let press = 0; press < presses / 2; press++) {
          const expected = await page.evaluate(() => document.activeElement?.getAttribute("data-pr-key"));
          await page.keyboard.press("x");
          idle.push(await page.evaluate((key) => window.__press(key), expected));
        }
        const nodes = await page.evaluate(() => document.getElementsByTagName("*").length);
        const heap = await page.evaluate(() => performance.memory?.usedJSHeapSize ?? null);
        const cards = await page.evaluate(() => window.__cards.max);

        const rows = [
          [`first card, ${SHORT}`, summary(first[SHORT]), first[SHORT].length],
          [`first card, ${LONG}`, summary(first[LONG]), first[LONG].length],
          [`  page's part, ${SHORT}`, summary(pagePart[SHORT]), pagePart[SHORT].length],
          [`  page's part, ${LONG}`, summary(pagePart[LONG]), pagePart[LONG].length],
          ["j/k press", summary(times), times.length],
          ["ignored key", summary(idle), idle.length],
        ];
        for (const [name, s, n] of rows) {
          console.log(`${name.padEnd(18)} median ${fixed(s.median)} ms  p25 ${fixed(s.p25)}  p75 ${fixed(s.p75)}  p90 ${fixed(s.p90)}  min ${fixed(s.min)}  max ${fixed(s.max)}  (n=${n})`);
        }
        console.log(`page: at most ${cards} cards at once, ${nodes} elements after the presses, script heap ${heap === null ? "?" : `${(heap / 1048576).toFixed(1)} MB`}`);
        const short = rows[0][1].median;
        const long = rows[1][1].median;
        const press = rows[4][1];
        const verdicts = [
          [`first card of ${LONG} <= ${FIRST_CARD_FACTOR} x ${SHORT}'s (${fixed(short * FIRST_CARD_FACTOR)} ms)`, long <= short * FIRST_CARD_FACTOR],
          [`j/k median <= ${MEDIAN_MS} ms`, press.median <= MEDIAN_MS],
          [`j/k p90 <= ${P90_MS} ms`, press.p90 <= P90_MS],
          [`cards in the page <= ${CARD_LIMIT}`, cards <= CARD_LIMIT],
        ];
        for (const [name, met] of verdicts) console.log(`${name}: ${met ? "met" : "MISSED"}`);
        if (opened.problems.length > 0) console.log(`the page reported: ${opened.problems.join(" | ")}`);
      } catch (error) {
        if (option("screenshot")) await page.screenshot({ path: option("screenshot") });
        throw error;
      } finally {
        await opened.close();
      }
    });
  } finally {
    await browser.close();
  }
}

await main();
