// Opening a file of 20,000 diff lines in 400 hunks in the real pull request detail view,
// beside a bare page that puts the same lines into one <pre>, in the same Chromium, the two
// interleaved. Reports the medians and spread of each side, their ratio, and the most diff
// rows the view held in the page at any moment while the file opened and was scrolled
// through end to end. Targets: at most twice the bare page, at most 2,000 rows.
//
//   node bench/browser/run.mjs [--repetitions=N] [--screenshot=FILE] [--viewport=WIDTHxHEIGHT]
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createServer } from "node:http";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { extname, join, normalize } from "node:path";
import { fileURLToPath } from "node:url";
import { fixed, summary } from "./summary.mjs";

const here = fileURLToPath(new URL(".", import.meta.url));
const web = fileURLToPath(new URL("../../web/", import.meta.url));
const fromWeb = createRequire(join(web, "package.json"));
const fromBrowserTests = createRequire(fileURLToPath(new URL("../../tests/browser/package.json", import.meta.url)));

const TIME_FACTOR = 2;
const ROW_LIMIT = 2000;
const option = (name) => process.argv.find((arg) => arg.startsWith(`--${name}=`))?.split("=")[1];
const repetitions = Number(option("repetitions") ?? 12);
// The detail view with the large file open, to see what was measured.
const screenshot = option("screenshot");
const [width, height] = (option("viewport") ?? "1280x800").split("x").map(Number);

async function buildPages(outDir) {
  const { build } = await import(fromWeb.resolve("vite"));
  const { default: tailwindcss } = await import(fromWeb.resolve("@tailwindcss/vite"));
  const bare = (name) => ({ find: new RegExp(`^${name.replace("/", "\\/")}(\\/.*)?$`), replacement: join(web, "node_modules", name) + "$1" });
  await build({
    configFile: false,
    logLevel: "warn",
    root: here,
    base: "./",
    plugins: [tailwindcss()],
    esbuild: { jsx: "automatic" },
    // The pages sit outside the front end's folder; its packages are the ones used.
    resolve: { alias: ["react-dom", "react", "@tanstack/react-query"].map(bare) },
    build: {
      outDir,
      emptyOutDir: true,
      modulePreload: false,
      chunkSizeWarningLimit: 4096,
      rollupOptions: {
        input: { detail: join(here, "detail.html"), bare: join(here, "bare.html") },
        onwarn(warning, warn) {
          if (warning.code !== "MODULE_LEVEL_DIRECTIVE") warn(warning);
        },
      },
    },
  });
}

const TYPES = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css" };

function serve(root) {
  const server = createServer((request, response) => {
    const path = normalize(join(root, new URL(request.url, "http://x").pathname));
    if (!path.startsWith(root)) return response.writeHead(403).end();
    try {
      const body = readFileSync(path);
      response.writeHead(200, { "Content-Type": TYPES[extname(path)] ?? "application/octet-stream" }).end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

// Installed before the page's scripts: clicks `trigger`, then resolves with the milliseconds
// until the frame after `ready()` first holds, and counts the diff rows after every change.
function instrument() {
  window.__rows = { max: 0 };
  const count = () => {
    const rows = document.querySelectorAll("[data-testid='diff-scroll'] tr").length;
    if (rows > window.__rows.max) window.__rows.max = rows;
  };
  new MutationObserver(count).observe(document, { childList: true, subtree: true });
  window.__open = (trigger, marker) =>
    new Promise((resolve) => {
      const shown = () => {
        const box = document.querySelector("[data-testid='diff-scroll'], #diff");
        return box !== null && box.textContent.includes(`${marker}·`);
      };
      const started = performance.now();
      const observer = new MutationObserver(() => {
        if (!shown()) return;
        observer.disconnect();
        // The frame after the change is the one that paints it.
        requestAnimationFrame(() => setTimeout(() => resolve(performance.now() - started)));
      });
      observer.observe(document, { childList: true, subtree: true, characterData: true });
      document.querySelector(trigger).click();
    });
}

async function openOnce(page, origin, side) {
  await page.goto(`${origin}/${side}.html`);
  if (side === "detail") {
    // The first file is chosen and shown on opening; the large one is the second.
    await page.waitForFunction(() => document.querySelector("[data-testid='diff-scroll']")?.textContent.includes("small·"));
    return page.evaluate(() => window.__open("button[data-file-path='src/big.ts']", "big"));
  }
  await page.waitForSelector("#open");
  return page.evaluate(() => window.__open("#open", "big"));
}

// Scrolls the open diff from top to bottom a view at a time, then reads the row maximum.
async function scrollThrough(page) {
  return page.evaluate(async () => {
    const box = document.querySelector("[data-testid='diff-scroll']");
    const frame = () => new Promise((resolve) => requestAnimationFrame(() => resolve()));
    for (let top = 0; top < box.scrollHeight; top += box.clientHeight * 4) {
      box.scrollTop = top;
      await frame();
    }
    box.scrollTop = box.scrollHeight;
    await frame();
    await frame();
    return { max: window.__rows.max, now: box.querySelectorAll("tr").length };
  });
}

async function main() {
  const outDir = mkdtempSync(join(tmpdir(), "brinkel-diff-bench-"));
  let server;
  let browser;
  try {
    await buildPages(outDir);
    server = await serve(outDir);
    const origin = `http://127.0.0.1:${server.address().port}`;
    const { chromium } = fromBrowserTests("playwright-core");
    browser = await chromium.launch({
      executablePath: process.env.BRINKEL_CHROMIUM ?? "/usr/bin/chromium",
      args: ["--headless", "--no-sandbox", "--disable-gpu", "--disable-background-networking", "--disable-component-update", "--disable-sync", "--no-first-run"],
    });
    const context = await browser.newContext({ viewport: { width, height } });
    await context.addInitScript(instrument);
    const page = await context.newPage();

    // One warm-up of each, then rounds that alternate which side goes first.
    await openOnce(page, origin, "detail");
    await openOnce(page, origin, "bare");
    const times = { detail: [], bare: [] };
    let rows = { max: 0, now: 0 };
    for (let round = 0; round < repetitions; round++) {
      const order = round % 2 === 0 ? ["detail", "bare"] : ["bare", "detail"];
      for (const side of order) {
        times[side].push(await openOnce(page, origin, side));
        if (side === "detail") {
          const seen = await scrollThrough(page);
          rows = { max: Math.max(rows.max, seen.max), now: seen.now };
        }
      }
    }

    if (screenshot) {
      await openOnce(page, origin, "detail");
      await page.screenshot({ path: screenshot });
    }
    const detail = summary(times.detail);
    const bare = summary(times.bare);
    const ratio = detail.median / bare.median;
    for (const [name, s] of [["detail view", detail], ["bare <pre>", bare]]) {
      console.log(`${name.padEnd(12)} median ${fixed(s.median)} ms  p25 ${fixed(s.p25)}  p75 ${fixed(s.p75)}  min ${fixed(s.min)}  max ${fixed(s.max)}  (n=${repetitions})`);
    }
    console.log(`ratio of medians ${ratio.toFixed(2)} (target <= ${TIME_FACTOR}): ${ratio <= TIME_FACTOR ? "met" : "MISSED"}`);
    console.log(`diff rows in the page: at most ${rows.max}, at the end ${rows.now} (target <= ${ROW_LIMIT}): ${rows.max <= ROW_LIMIT ? "met" : "MISSED"}`);
  } finally {
    await browser?.close();
    server?.close();
    rmSync(outDir, { recursive: true, force: true });
  }
}

await main();
