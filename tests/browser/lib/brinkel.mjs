// The real back end with its loopback shell, as the browser tests see it.
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { spawnAnnouncing, stopProcess } from "./processes.mjs";

function requiredEnv(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set; run the browser tests through ctest`);
  return value;
}

// Starts `brinkel` headless in `home`. `endpoints` points the Azure DevOps, profile and sign-in
// addresses at a fake (test builds only honour it); `bin` runs another copy of the program.
export async function startBrinkel({ home, endpoints, env = {}, bin = requiredEnv("BRINKEL_BIN") } = {}) {
  const data = join(home, "data");
  const runtime = join(home, "runtime");
  mkdirSync(data, { recursive: true, mode: 0o700 });
  mkdirSync(runtime, { recursive: true, mode: 0o700 });
  const childEnv = {
    PATH: process.env.PATH,
    HOME: home,
    XDG_DATA_HOME: data,
    XDG_RUNTIME_DIR: runtime,
    BRINKEL_SHELL: "loopback",
    LANG: "en_US.UTF-8",
    ASAN_OPTIONS: process.env.ASAN_OPTIONS ?? "",
    UBSAN_OPTIONS: process.env.UBSAN_OPTIONS ?? "",
    ...(process.env.DBUS_SESSION_BUS_ADDRESS ? { DBUS_SESSION_BUS_ADDRESS: process.env.DBUS_SESSION_BUS_ADDRESS } : {}),
    ...(endpoints ? { BRINKEL_TEST_ENDPOINTS: JSON.stringify(endpoints) } : {}),
    ...env,
  };
  const run = spawnAnnouncing(bin, [], { env: childEnv, name: "BRINKEL_LOOPBACK_URL" });
  const url = await run.announced;
  const address = new URL(url);
  const token = new URLSearchParams(address.hash.slice(1)).get("token");
  return {
    url,
    origin: address.origin,
    token,
    pageUrl: (search = "") => `${address.origin}/${search}#token=${token}`,
    // One IPC call as the page makes it; answers the parsed {ok} or {err} body.
    async ipc(cmd, args = {}, window = "main") {
      const response = await fetch(`${address.origin}/ipc`, {
        method: "POST",
        headers: { Authorization: `Bearer ${token}`, "Content-Type": "application/json", Origin: address.origin },
        body: JSON.stringify({ cmd, args, window }),
      });
      return { status: response.status, body: await response.json().catch(() => null) };
    },
    pid: run.child.pid,
    stderr: run.stderr,
    stdout: run.stdout,
    child: run.child,
    stop: () => stopProcess(run.child),
  };
}
