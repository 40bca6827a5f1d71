// The first page of the program in Chromium over the loopback shell: from the start of the
// navigation until the signed-out user's first page ("Get started with Brinkel") is in the
// document, beside the bare app_info call made straight to the same shell, the two interleaved
// in rounds that alternate which goes first; each page in a fresh browser context, so nothing
// is cached. Also reports how the script arrived (its bytes on the wire and expanded). Target:
// the first page within 300 ms of the page load.
// Needs BRINKEL_BIN; run inside tests/tools/private_keyring.sh, as the browser tests run.
//
//   node bench/browser/first_page.mjs [--repetitions=N]
import { startBrinkel } from "../../tests/browser/lib/brinkel.mjs";
import { launchBrowser } from "../../tests/browser/lib/browser.mjs";
import { makeHome } from "../../tests/browser/lib/processes.mjs";
import { text } from "../../tests/browser/lib/texts.mjs";
import { fixed, summary } from "./summary.mjs";

const TARGET_MS = 300;
const option = (name) => process.argv.find((arg) => arg.startsWith(`--${name}=`))?.split("=")[1];
const repetitions = Number(option("repetitions") ?? 12);
const FIRST_PAGE_TEXT = text("en", "common.message.getStartedWithBrinkel");

// Installed before the page's scripts: the time since the navigation began at which the text
// first appears in the document.
function instrument(wanted) {
  const seen = () => {
    if (window.__firstPage === undefined && document.body?.textContent.includes(wanted)) window.__firstPage = performance.now();
  };
  new MutationObserver(seen).observe(document, { childList: true, subtree: true, characterData: true });
}

async function firstPage(browser, url) {
  const context = await browser.newContext();
  try {
    await context.addInitScript(instrument, FIRST_PAGE_TEXT);
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForFunction(() => window.__firstPage !== undefined, null, { timeout: 30_000 });
    return page.evaluate(() => {
      const script = performance.getEntriesByType("resource").find((entry) => entry.name.endsWith(".js"));
      return {
        ms: window.__firstPage,
        script: script && { ms: script.responseEnd - script.startTime, wire: script.encodedBodySize, expanded: script.decodedBodySize },
      };
    });
  } finally {
    await context.close();
  }
}

async function bareAppInfo(brinkel) {
  const started = performance.now();
  const answer = await brinkel.ipc("app_info");
  if (answer.status !== 200 || !answer.body?.ok) throw new Error(`app_info did not answer: ${JSON.stringify(answer)}`);
  return performance.now() - started;
}

async function main() {
  const home = makeHome("brinkel-first-page-");
  let brinkel;
  let browser;
  try {
    brinkel = await startBrinkel({ home: home.dir });
    browser = await launchBrowser();
    // One warm-up of each: the browser's own start is not the page's.
    await firstPage(browser, brinkel.pageUrl());
    await bareAppInfo(brinkel);
    const times = { page: [], appInfo: [], script: [] };
    let script;
    for (let round = 0; round < repetitions; round++) {
      const order = round % 2 === 0 ? ["page", "appInfo"] : ["appInfo", "page"];
      for (const side of order) {
        if (side === "appInfo") {
          times.appInfo.push(await bareAppInfo(brinkel));
          continue;
        }
        const seen = await firstPage(browser, brinkel.pageUrl());
        times.page.push(seen.ms);
        if (seen.script) {
          times.script.push(seen.script.ms);
          script = seen.script;
        }
      }
    }
    const rows = [
      ["first page", summary(times.page)],
      ["bare app_info", summary(times.appInfo)],
      ["script fetch", summary(times.script)],
    ];
    for (const [name, s] of rows) {
      console.log(`${name.padEnd(14)} median ${fixed(s.median)} ms  p25 ${fixed(s.p25)}  p75 ${fixed(s.p75)}  min ${fixed(s.min)}  max ${fixed(s.max)}  (n=${repetitions})`);
    }
    if (script) console.log(`script: ${script.wire} bytes on the wire, ${script.expanded} expanded`);
    const median = rows[0][1].median;
    console.log(`first page median ${fixed(median)} ms (target <= ${TARGET_MS}): ${median <= TARGET_MS ? "met" : "MISSED"}`);
  } finally {
    await browser?.close();
    await brinkel?.stop();
    home.remove();
  }
}

await main();
