// Starting and stopping the programs a browser test talks to.
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { createInterface } from "node:readline";

const START_LIMIT_MS = 60_000;

// Spawns `command` and resolves with the value of the first stdout line `NAME=value`.
export function spawnAnnouncing(command, args, { env, name }) {
  const child = spawn(command, args, { env, stdio: ["ignore", "pipe", "pipe"] });
  let stderr = "";
  child.stderr.on("data", (chunk) => {
    stderr += chunk;
    if (process.env.BRINKEL_BROWSER_VERBOSE) process.stderr.write(chunk);
  });
  let stdout = "";
  const lines = createInterface({ input: child.stdout });
  lines.on("line", (line) => {
    stdout += `${line}\n`;
  });
  const announced = new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`${command} did not announce ${name} in time\n${stderr}`)), START_LIMIT_MS);
    lines.on("line", (line) => {
      if (line.startsWith(`${name}=`)) {
        clearTimeout(timer);
        resolve(line.slice(name.length + 1));
      }
    });
    child.on("exit", (code, signal) => {
      clearTimeout(timer);
      reject(new Error(`${command} exited (${code ?? signal}) before announcing ${name}\n${stderr}`));
    });
  });
  return { child, announced, stderr: () => stderr, stdout: () => stdout };
}

export function stopProcess(child) {
  if (child.exitCode !== null || child.signalCode !== null) return Promise.resolve();
  return new Promise((resolve) => {
    const force = setTimeout(() => child.kill("SIGKILL"), 10_000);
    child.once("exit", () => {
      clearTimeout(force);
      resolve();
    });
    child.kill("SIGTERM");
  });
}

// A private home for one program run: data, runtime and keyring directories live here and
// vanish with it.
export function makeHome(prefix = "brinkel-browser-") {
  const dir = mkdtempSync(join(tmpdir(), prefix));
  return { dir, remove: () => rmSync(dir, { recursive: true, force: true }) };
}
