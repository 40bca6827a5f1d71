import assert from "node:assert/strict";
import { after, before, test } from "node:test";
import { startBrinkel } from "./lib/brinkel.mjs";
import { ipcFromPage, launchBrowser, openPage } from "./lib/browser.mjs";
import { makeHome } from "./lib/processes.mjs";
import { text } from "./lib/texts.mjs";

const APP_INFO = { name: "Brinkel", version: "0.1.9", buildNumber: "26092201", channel: "stable", architecture: "domain-core" };

let home;
let brinkel;
let browser;

before(async () => {
  home = makeHome();
  brinkel = await startBrinkel({ home: home.dir });
  browser = await launchBrowser();
});

after(async () => {
  await browser?.close();
  await brinkel?.stop();
  home?.remove();
});

test("the main page is served with a policy that allows only our own origin", async () => {
  const { page, response, problems, close } = await openPage(browser, brinkel.pageUrl());
  try {
    const policy = response.headers()["content-security-policy"];
    assert.ok(policy, "the page has a content security policy");
    assert.match(policy, /default-src 'self'/);
    assert.ok(policy.includes(brinkel.origin), `the policy names ${brinkel.origin}: ${policy}`);
    await page.waitForFunction(() => document.getElementById("root")?.childElementCount > 0);
    assert.deepEqual(problems, [], "no refused resource or script error");
  } finally {
    await close();
  }
});

test("both windows reach the back end's app_info", async () => {
  for (const [search, window] of [
    ["", "main"],
    ["?view=tray", "tray-popover"],
  ]) {
    const { page, close } = await openPage(browser, brinkel.pageUrl(search));
    try {
      assert.deepEqual(await ipcFromPage(page, "app_info", {}, window), { ok: APP_INFO }, window);
    } finally {
      await close();
    }
  }
});

test("the tray window opens on the popover", async () => {
  const { page, close } = await openPage(browser, brinkel.pageUrl("?view=tray"));
  try {
    await page.getByRole("button", { name: text("en", "common.message.openMainWindow") }).waitFor();
    await page.getByText(text("en", "common.message.noWorkspace")).waitFor();
  } finally {
    await close();
  }
});

test("the tray window may not call a built-in kept for the main window", async () => {
  const { page, close } = await openPage(browser, brinkel.pageUrl("?view=tray"));
  try {
    assert.deepEqual(await ipcFromPage(page, "plugin:window|show", {}, "tray-popover"), {
      err: "Command plugin:window|show not allowed by ACL",
    });
  } finally {
    await close();
  }
});

test("an unknown command is rejected with its name", async () => {
  const { page, close } = await openPage(browser, brinkel.pageUrl());
  try {
    assert.deepEqual(await ipcFromPage(page, "no_such_command", {}, "main"), { err: "Command no_such_command not found" });
  } finally {
    await close();
  }
});
