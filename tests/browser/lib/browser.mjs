// Debian's Chromium driven by playwright-core.
import { chromium } from "playwright-core";

const FLAGS = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  "--no-first-run",
];

// `extra` adds flags for a measurement that needs them.
export async function launchBrowser(extra = []) {
  return chromium.launch({ executablePath: process.env.BRINKEL_CHROMIUM ?? "/usr/bin/chromium", args: [...FLAGS, ...extra] });
}

// What each page showed when it was closed, and the pages still open: a failure reports
// them all, the page the test gave up on among them.
const closedPages = [];
const openPages = new Set();

export async function takePageStates() {
  const states = closedPages.splice(0).map((state) => `--- a page as it was closed ---\n${state}`);
  for (const { page, problems } of [...openPages]) states.push(`--- a page still open ---\n${await pageState(page, problems)}`);
  openPages.clear();
  return states;
}

// A new test's start: what earlier tests left behind is theirs, not read.
export function forgetPageStates() {
  closedPages.length = 0;
  openPages.clear();
}

// A page stuck in its script would hold the report back for good: it is given a few seconds.
const PAGE_STATE_MS = 5_000;

function pageState(page, problems) {
  const reading = page
    .evaluate(() => {
      const texts = (selector) =>
        [...document.querySelectorAll(selector)].map((e) => e.textContent?.trim()).filter((t) => t);
      const active = document.activeElement;
      return {
        address: location.pathname + location.hash.replace(/token=[^&]*/, "token=…"),
        alerts: texts('[role="alert"]'),
        announcements: texts('[aria-live], [role="status"]'),
        dialogs: texts('[role="dialog"], [role="alertdialog"]').map((t) => t.slice(0, 200)),
        focus: active ? active.cloneNode(false).outerHTML.slice(0, 200) : null,
      };
    })
    .then((state) => JSON.stringify({ ...state, problems }, null, 1))
    .catch((error) => `the page could not be read: ${error.message}`);
  let timer;
  const late = new Promise((resolve) => {
    timer = setTimeout(() => resolve(`the page did not answer within ${PAGE_STATE_MS} ms; problems: ${JSON.stringify(problems)}`), PAGE_STATE_MS);
  });
  return Promise.race([reading, late]).finally(() => clearTimeout(timer));
}

// A page that records what the browser refused or reported, so a test can assert none;
// `contextOptions` go to its browser context (a viewport, say).
export async function openPage(browser, url, contextOptions = {}) {
  const context = await browser.newContext(contextOptions);
  const page = await context.newPage();
  const problems = [];
  page.on("console", (message) => {
    if (message.type() === "error") problems.push(message.text());
  });
  page.on("pageerror", (error) => problems.push(String(error)));
  const opened = { page, problems };
  openPages.add(opened);
  const response = await page.goto(url);
  const close = async () => {
    if (!openPages.delete(opened)) return;
    closedPages.push(await pageState(page, problems));
    await context.close();
  };
  return { page, response, problems, close };
}

// Runs one IPC call from inside the page, with the page's own token and origin, as its
// bridge does.
export function ipcFromPage(page, cmd, args, window) {
  return page.evaluate(
    async ({ cmd, args, window }) => {
      const token = new URLSearchParams(location.hash.slice(1)).get("token");
      const response = await fetch("/ipc", {
        method: "POST",
        headers: { Authorization: `Bearer ${token}`, "Content-Type": "application/json" },
        body: JSON.stringify({ cmd, args, window }),
      });
      return response.json();
    },
    { cmd, args, window },
  );
}
