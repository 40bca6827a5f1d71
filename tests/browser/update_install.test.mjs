// The self-update against the fake update service, on a copy of the program in a directory of
// its own: a good package takes the program's place and runs at once; a badly signed one is
// refused and the program file stays as it was.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { copyFileSync, existsSync, mkdirSync, readdirSync, readFileSync } from "node:fs";
import { setTimeout as delay } from "node:timers/promises";
import { basename, dirname, join } from "node:path";
import { test } from "node:test";
import { startBrinkel } from "./lib/brinkel.mjs";
import { startFakeUpdates } from "./lib/fake_updates.mjs";
import { makeHome } from "./lib/processes.mjs";

const MODULES = ["brinkel_services.so", "brinkel_gtk_shell.so"];

// The program and the modules it loads from its own directory.
function copyProgram(directory) {
  const bin = process.env.BRINKEL_BIN;
  assert.ok(bin, "BRINKEL_BIN is not set; run the tests through ctest");
  mkdirSync(directory, { recursive: true });
  const program = join(directory, basename(bin));
  copyFileSync(bin, program);
  for (const module of MODULES) {
    const source = join(dirname(bin), module);
    if (existsSync(source)) copyFileSync(source, join(directory, module));
  }
  return program;
}

const digest = (path) => createHash("sha256").update(readFileSync(path)).digest("hex");

function exited(child) {
  if (child.exitCode !== null) return Promise.resolve(child.exitCode);
  return new Promise((resolve) => child.once("exit", (code, signal) => resolve(code ?? signal)));
}

async function withCopiedProgram(body, { pkg } = {}) {
  const home = makeHome("brinkel-update-");
  const bin = join(home.dir, "bin");
  const updates = await startFakeUpdates({ version: "0.2.0", ...(pkg ? { pkg: pkg(bin) } : {}) });
  const runs = [];
  try {
    const program = copyProgram(bin);
    const endpoints = {
      organization_base: `${updates.base}/`,
      profile_base: updates.base,
      authority: updates.base,
      update_manifest: updates.manifestUrl,
    };
    const start = async () => {
      const run = await startBrinkel({ home: home.dir, endpoints, bin: program });
      runs.push(run);
      return run;
    };
    await body({ program, updates, start });
  } catch (error) {
    if (runs.length > 0) error.message += `\n--- brinkel stderr ---\n${runs.at(-1).stderr().slice(-4000)}`;
    throw error;
  } finally {
    for (const run of runs) await run.stop();
    await updates.stop();
    home.remove();
  }
}

async function checkedUpdateId(brinkel) {
  const checked = await brinkel.ipc("check_for_updates");
  assert.equal(checked.status, 200, JSON.stringify(checked.body));
  assert.equal(checked.body.ok.available, true);
  assert.equal(checked.body.ok.latestVersion, "0.2.0");
  assert.equal(checked.body.ok.publishedAt, "2026-12-01T10:00:00Z");
  return checked.body.ok.updateId;
}

test("a package with a bad signature is refused and the program on disk stays byte for byte", async () => {
  await withCopiedProgram(async ({ program, updates, start }) => {
    const before = digest(program);
    const brinkel = await start();
    updates.setVariant("bad-signature");
    const updateId = await checkedUpdateId(brinkel);
    const installed = await brinkel.ipc("install_update", { updateId });
    assert.equal(installed.body?.err?.code, "UPDATE_SIGNATURE_INVALID", JSON.stringify(installed.body));
    assert.equal(installed.body.err.retryable, false);
    assert.equal(digest(program), before);
    assert.deepEqual(readdirSync(dirname(program)).filter((name) => name.startsWith(".brinkel-update")), []);
    assert.ok(updates.served().includes("GET /packages/brinkel-0.2.0"));
    // The release stays kept, so the same identifier can be tried again (and fails again).
    const again = await brinkel.ipc("install_update", { updateId });
    assert.equal(again.body?.err?.code, "UPDATE_SIGNATURE_INVALID", JSON.stringify(again.body));
    assert.equal(digest(program), before);
  });
});

test("a good package replaces the program, which restarts as the new version", async () => {
  await withCopiedProgram(async ({ program, updates, start }) => {
    const brinkel = await start();
    const updateId = await checkedUpdateId(brinkel);
    const done = exited(brinkel.child);
    // The answer may or may not arrive before the program restarts.
    await brinkel.ipc("install_update", { updateId }).catch(() => null);
    assert.equal(await done, 0);
    assert.deepEqual(readFileSync(program), updates.pkg);
    // The running process became the new version in place ...
    assert.match(brinkel.stdout(), /^BRINKEL_VERSION=0\.2\.0$/m);
    // ... and so does the next start.
    assert.equal(execFileSync(program, { encoding: "utf8" }).trim(), "BRINKEL_VERSION=0.2.0");
  });
});

// Resolves once `found` answers something, polling; fails after `limitMs`.
async function until(found, limitMs, what) {
  const end = Date.now() + limitMs;
  for (;;) {
    const value = found();
    if (value) return value;
    if (Date.now() > end) throw new Error(`${what}: not within ${limitMs} ms`);
    await delay(50);
  }
}

async function ipcAt(url, cmd, args = {}) {
  const address = new URL(url);
  const token = new URLSearchParams(address.hash.slice(1)).get("token");
  const response = await fetch(`${address.origin}/ipc`, {
    method: "POST",
    headers: { Authorization: `Bearer ${token}`, "Content-Type": "application/json", Origin: address.origin },
    body: JSON.stringify({ cmd, args, window: "main" }),
  });
  return response.json();
}

test("an update installed while a command waits on a stalled server still restarts into the new version", async () => {
  // The new version is this same program started as 0.2.0, from a file of its own beside it.
  const newVersion = (bin) => Buffer.from(`#!/bin/sh\nBRINKEL_TEST_VERSION=0.2.0 exec "${join(bin, "brinkel-0.2.0")}" "$@"\n`);
  await withCopiedProgram(
    async ({ program, updates, start }) => {
      copyFileSync(program, join(dirname(program), "brinkel-0.2.0"));
      const brinkel = await start();
      const updateId = await checkedUpdateId(brinkel);
      updates.stallProfile();
      const waiting = brinkel.ipc("login_with_pat", { org: "contoso", pat: "not-a-secret" }).catch(() => null);
      await until(() => updates.served().some((line) => line.startsWith("GET /_apis/profile/profiles/me")), 10_000, "the stalled sign-in");
      await brinkel.ipc("install_update", { updateId }).catch(() => null);
      // The same process runs the new program in its place, which announces itself again.
      const announced = await until(
        () => [...brinkel.stdout().matchAll(/^BRINKEL_LOOPBACK_URL=(.*)$/gm)][1]?.[1],
        15_000,
        "the restart into the new version",
      );
      assert.equal(brinkel.child.exitCode, null);
      const info = await ipcAt(announced, "app_info");
      assert.equal(info.ok?.version, "0.2.0", JSON.stringify(info));
      assert.deepEqual(readFileSync(program), updates.pkg);
      void waiting;
    },
    { pkg: newVersion },
  );
});
