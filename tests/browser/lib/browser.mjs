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
  return { page, response, problems, close: () => context.close() };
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
