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

// What each page showed when it was closed: a failure reports it, since the test's own
// cleanup has closed the page by then.
const closedPages = [];

export function takeClosedPages() {
  return closedPages.splice(0);
}

function pageState(page, problems) {
  return page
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
}

// A page that records what the browser refused or reported, so a test can assert none.
export async function openPage(browser, url) {
  const context = await browser.newContext();
  const page = await context.newPage();
  const problems = [];
  page.on("console", (message) => {
    if (message.type() === "error") problems.push(message.text());
  });
  page.on("pageerror", (error) => problems.push(String(error)));
  const response = await page.goto(url);
  const close = async () => {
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
