// A recorder of desktop notifications on the test's session bus: the script of the C++
// integration test, as a process; each Notify call is one JSON line in `path`.
import { spawn } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const SCRIPT = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "tools", "notification_recorder.py");

export async function startNotificationRecorder(path) {
  const child = spawn("/usr/bin/python3", [SCRIPT, path], { stdio: ["ignore", "pipe", "pipe"], env: process.env });
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  await new Promise((resolve, reject) => {
    child.stdout.on("data", (chunk) => String(chunk).includes("ready") && resolve());
    child.on("exit", (code) => reject(new Error(`the notification recorder ended (${code}): ${stderr}`)));
  });
  return {
    calls: () => (existsSync(path) ? readFileSync(path, "utf8").split("\n").filter(Boolean).map((line) => JSON.parse(line)) : []),
    stop: () => child.kill("SIGTERM"),
  };
}
