// A release build updates itself with what its packager gave it: a key pair made here, the
// public half and a manifest address on a fake of ours given as configure options (no test
// hooks), a package signed with scripts/sign-update.sh, installed into a copy of the program,
// which then runs the new version in its place.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { join } from "node:path";
import { test } from "node:test";
import { startBrinkel } from "../browser/lib/brinkel.mjs";
import { makeHome } from "../browser/lib/processes.mjs";

const source = process.env.BRINKEL_SOURCE_DIR;
const release = process.env.BRINKEL_RELEASE_DIR;
const MODULES = ["brinkel_services.so", "brinkel_gtk_shell.so"];

function run(command, args, options = {}) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, args, { stdio: ["ignore", "pipe", "pipe"], ...options });
    let output = "";
    child.stdout.on("data", (chunk) => (output += chunk));
    child.stderr.on("data", (chunk) => (output += chunk));
    child.on("exit", (code) => (code === 0 ? resolve(output) : reject(new Error(`${command} ${args.join(" ")} failed (${code})\n${output.slice(-6000)}`))));
  });
}

// Serves whatever files are put in `files` (path -> bytes) on 127.0.0.1.
async function startStaticFake() {
  const files = new Map();
  const served = [];
  const server = createServer((request, response) => {
    served.push(`${request.method} ${request.url}`);
    const body = files.get(request.url);
    if (!body) {
      response.writeHead(404);
      response.end();
      return;
    }
    response.writeHead(200, { "Content-Length": body.length });
    response.end(body);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    base: `http://127.0.0.1:${server.address().port}`,
    files,
    served: () => [...served],
    stop: () => new Promise((resolve) => server.close(resolve)),
  };
}

// The optimised build's configuration (scripts/test.sh), without the test hooks.
async function buildRelease(publicKey, manifestUrl) {
  const launchers = [];
  if (process.env.BRINKEL_RELEASE_LAUNCHER) launchers.push(`-DCMAKE_CXX_COMPILER_LAUNCHER=${process.env.BRINKEL_RELEASE_LAUNCHER}`);
  if (process.env.BRINKEL_RELEASE_C_LAUNCHER) launchers.push(`-DCMAKE_C_COMPILER_LAUNCHER=${process.env.BRINKEL_RELEASE_C_LAUNCHER}`);
  await run("cmake", [
    "-S", source, "-B", release, "-G", "Ninja",
    "-DCMAKE_BUILD_TYPE=RelWithDebInfo",
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g0 -DNDEBUG",
    "-DBRINKEL_TEST_HOOKS=OFF", "-DBRINKEL_TESTS=OFF", "-DBRINKEL_BENCH=OFF",
    `-DBRINKEL_UPDATE_PUBLIC_KEY_FILE=${publicKey}`,
    `-DBRINKEL_UPDATE_MANIFEST_URL=${manifestUrl}`,
    ...launchers,
  ]);
  await run("cmake", ["--build", release, "--target", "brinkel"]);
  return join(release, "src", "app", "brinkel");
}

function copyProgram(built, directory) {
  mkdirSync(directory, { recursive: true });
  const program = join(directory, "brinkel");
  copyFileSync(built, program);
  for (const module of MODULES) {
    const from = join(release, "src", "app", module);
    if (existsSync(from)) copyFileSync(from, join(directory, module));
  }
  return program;
}

test("a release configured with a key and a manifest installs a package signed by the script", { timeout: 3_500_000 }, async () => {
  assert.ok(source && release, "run through ctest: BRINKEL_SOURCE_DIR and BRINKEL_RELEASE_DIR are not set");
  const home = makeHome("brinkel-release-update-");
  const fake = await startStaticFake();
  let brinkel = null;
  try {
    // The key pair, made for this run only; the private half stays in the temporary home.
    const keys = join(home.dir, "keys");
    mkdirSync(keys, { mode: 0o700 });
    execFileSync("openssl", ["genpkey", "-algorithm", "ed25519", "-out", join(keys, "update.pem")]);
    execFileSync("openssl", ["pkey", "-in", join(keys, "update.pem"), "-pubout", "-out", join(keys, "update.pub.pem")]);

    const program = copyProgram(await buildRelease(join(keys, "update.pub.pem"), `${fake.base}/brinkel/latest.json`), join(home.dir, "bin"));

    // The new version: any program file; this one says which version it is.
    const next = join(home.dir, "next");
    writeFileSync(next, `#!/bin/sh\necho "BRINKEL_VERSION=9.0.0"\n`, { mode: 0o755 });
    const out = join(home.dir, "out");
    execFileSync("bash", [join(source, "scripts", "sign-update.sh"), join(keys, "update.pem"), "9.0.0", next,
      `${fake.base}/packages/brinkel-9.0.0`, out, "Faster lists"]);
    fake.files.set("/brinkel/latest.json", readFileSync(join(out, "latest.json")));
    fake.files.set("/packages/brinkel-9.0.0", readFileSync(join(out, "brinkel-9.0.0")));

    brinkel = await startBrinkel({ home: home.dir, bin: program });
    const checked = await brinkel.ipc("check_for_updates");
    assert.equal(checked.status, 200, JSON.stringify(checked.body));
    assert.equal(checked.body.ok?.available, true, JSON.stringify(checked.body));
    assert.equal(checked.body.ok.latestVersion, "9.0.0");
    const done = new Promise((resolve) => brinkel.child.once("exit", (code, signal) => resolve(code ?? signal)));
    await brinkel.ipc("install_update", { updateId: checked.body.ok.updateId }).catch(() => null);
    assert.equal(await done, 0);
    assert.deepEqual(readFileSync(program), readFileSync(next));
    assert.match(brinkel.stdout(), /^BRINKEL_VERSION=9\.0\.0$/m);
    assert.deepEqual(fake.served(), ["GET /brinkel/latest.json", "GET /packages/brinkel-9.0.0"]);
  } finally {
    if (brinkel) await brinkel.stop();
    await fake.stop();
    home.remove();
  }
});
