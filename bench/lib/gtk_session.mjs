// What the benchmarks of the GTK shell share: a virtual screen whose picture they read, the
// returning user's sign-in and workspace, the program started with its windows, and the
// processes it starts.
import { execFileSync, spawn } from "node:child_process";
import { createHash } from "node:crypto";
import { mkdirSync, readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { startBrinkel } from "../../tests/browser/lib/brinkel.mjs";
import { ORG, PAT, PROJECT } from "../../tests/browser/lib/pr_fixture.mjs";
import { stopProcess } from "../../tests/browser/lib/processes.mjs";
import { waitForSavedSelection } from "../../tests/browser/lib/workspace.mjs";

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function ok(brinkel, cmd, args) {
  const answer = await brinkel.ipc(cmd, args);
  if (answer.status !== 200 || !answer.body || "err" in answer.body) throw new Error(`${cmd} failed: ${JSON.stringify(answer.body)}`);
  return answer.body.ok;
}

// A virtual screen of its own, its picture kept in a file (XWD); resolves with its display name.
export function startDisplay(dir, size = "1280x1024x24") {
  const child = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", size, "-nolisten", "tcp", "-fbdir", dir], {
    stdio: ["ignore", "ignore", "pipe", "pipe"],
  });
  return new Promise((resolve, reject) => {
    let text = "";
    child.stdio[3].on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) resolve({ name: `:${text.trim()}`, pid: child.pid, picture: join(dir, "Xvfb_screen0"), stop: () => stopProcess(child) });
    });
    child.on("exit", (code) => reject(new Error(`Xvfb ended (${code}) before it announced its display`)));
  });
}

// The screen's pixels (0xRRGGBB each) as the XWD file holds them.
export function readScreen(display) {
  const file = readFileSync(display.picture);
  // An XWD header of 32-bit fields: its own size first, the width 5th, the bytes per line 13th,
  // the colour map's length 20th.
  const width = file.readUInt32BE(4 * 4);
  const height = file.readUInt32BE(5 * 4);
  const lineBytes = file.readUInt32BE(12 * 4);
  const start = file.readUInt32BE(0) + file.readUInt32BE(19 * 4) * 12;
  const pixels = new Uint32Array(file.buffer, file.byteOffset + start, (lineBytes / 4) * height);
  return { width, height, stride: lineBytes / 4, pixels, bytes: file.subarray(start) };
}

// Per pixel row, how often the colour changes from one pixel to the next within [from, to):
// a line of antialiased text changes it scores of times, a border or an empty row hardly.
export function rowChanges(screen, from = 0, to = screen.width) {
  const changes = new Uint16Array(screen.height);
  const { pixels, stride } = screen;
  for (let y = 0; y < screen.height; y++) {
    let count = 0;
    let at = y * stride + from;
    let previous = pixels[at] & 0xffffff;
    for (let x = from + 1; x < to; x++) {
      const colour = pixels[++at] & 0xffffff;
      if (colour !== previous) count++;
      previous = colour;
    }
    changes[y] = count;
  }
  return changes;
}

// Lines of text: runs of at least `minHeight` rows that each change colour at least `inked` times.
export const TEXT_ROW_CHANGES = 16;
export function textLines(changes, { top = 0, inked = TEXT_ROW_CHANGES, minHeight = 4 } = {}) {
  let lines = 0;
  let run = 0;
  for (let y = top; y <= changes.length; y++) {
    if (y < changes.length && changes[y] >= inked) run++;
    else {
      if (run >= minHeight) lines++;
      run = 0;
    }
  }
  return lines;
}

// Signs in with the PAT and chooses the fixture's workspace through the loopback shell, as a
// first start leaves it; the ids are the program's own, taken from its lists.
export async function signInReturning(home, fake, { bin } = {}) {
  const brinkel = await startBrinkel({ home, endpoints: fake.endpoints, ...(bin ? { bin } : {}) });
  try {
    await ok(brinkel, "login_with_pat", { org: ORG, pat: PAT });
    const organization = (await ok(brinkel, "list_organizations", {})).find((entry) => entry.name === ORG);
    if (!organization) throw new Error(`the program lists no organisation ${ORG}`);
    const project = (await ok(brinkel, "list_projects", { org: organization.name })).find((entry) => entry.name === PROJECT);
    if (!project) throw new Error(`the program lists no project ${PROJECT} in ${ORG}`);
    await ok(brinkel, "set_workspace_selection", { selection: { organizationId: organization.id, projectId: project.id } });
    await waitForSavedSelection(brinkel, project.id);
    // The list a returning user has stored from the last run.
    await ok(brinkel, "list_pull_requests", { org: organization.name, project: project.name, filter: "assigned_to_me" });
  } finally {
    await brinkel.stop();
  }
}

// Ages the cached answers by two minutes: the lists (60 s) are then out of date, as after a
// break between two runs, and the project list (a day) is not.
export function ageCachedLists(home) {
  const data = join(home, "data");
  const found = [];
  const visit = (dir) => {
    for (const entry of readdirSync(dir, { withFileTypes: true })) {
      const path = join(dir, entry.name);
      if (entry.isDirectory()) visit(path);
      else if (entry.name === "cache.sqlite3") found.push(path);
    }
  };
  visit(data);
  if (found.length !== 1) throw new Error(`expected one cache database under ${data}, found ${found.length}`);
  execFileSync("sqlite3", ["-cmd", ".timeout 5000", found[0], "UPDATE cache_entry SET fetched_at = fetched_at - 120;"], {
    stdio: "pipe",
    timeout: 10_000,
  });
}

// The program with its GTK windows on `display`, signed in through the session's keyring;
// `extra` adds variables (a test build's timeline file).
export function startWindowed(bin, home, fake, display, extra = {}) {
  const env = {
    PATH: process.env.PATH,
    HOME: home,
    XDG_DATA_HOME: join(home, "data"),
    XDG_CACHE_HOME: join(home, "cache"),
    XDG_RUNTIME_DIR: join(home, "runtime"),
    DISPLAY: display,
    DBUS_SESSION_BUS_ADDRESS: process.env.DBUS_SESSION_BUS_ADDRESS,
    BRINKEL_SHELL: "gtk",
    BRINKEL_TEST_ENDPOINTS: JSON.stringify(fake.endpoints),
    LANG: "en_US.UTF-8",
    // No accessibility bus runs in the private session.
    NO_AT_BRIDGE: "1",
    ...extra,
  };
  mkdirSync(env.XDG_CACHE_HOME, { recursive: true, mode: 0o700 });
  const child = spawn(bin, [], { env, stdio: ["ignore", "ignore", "pipe"] });
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  return { child, stderr: () => stderr };
}

export const allPids = () =>
  readdirSync("/proc")
    .filter((entry) => /^\d+$/.test(entry))
    .map(Number);

// The process and all its descendants, from the parent links in /proc.
export function processTree(root) {
  const children = new Map();
  for (const entry of allPids()) {
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      children.set(parent, [...(children.get(parent) ?? []), Number(entry)]);
    } catch {
      // ended meanwhile
    }
  }
  const tree = [];
  const visit = (pid) => {
    tree.push(pid);
    for (const child of children.get(pid) ?? []) visit(child);
  };
  visit(root);
  return tree;
}

// User and system CPU of the process so far, in clock ticks, with its name.
export function cpuTicks(pid) {
  try {
    const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
    const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
    return { name: readFileSync(`/proc/${pid}/comm`, "utf8").trim(), ticks: Number(fields[11]) + Number(fields[12]) };
  } catch {
    return null;
  }
}

// CPU of every process of the tree over `ms`, as % of one core; and how often the screen changed.
export async function settledCpu(root, display, ms) {
  const ticksPerSecond = 100;
  const before = new Map(processTree(root).map((pid) => [pid, cpuTicks(pid)]));
  const started = performance.now();
  let changes = 0;
  let digest = createHash("sha1").update(readScreen(display).bytes).digest("hex");
  while (performance.now() - started < ms) {
    await sleep(100);
    const now = createHash("sha1").update(readScreen(display).bytes).digest("hex");
    if (now !== digest) changes++;
    digest = now;
  }
  const seconds = (performance.now() - started) / 1000;
  const byName = new Map();
  let total = 0;
  for (const pid of processTree(root)) {
    const after = cpuTicks(pid);
    if (!after) continue;
    const spent = after.ticks - (before.get(pid)?.ticks ?? 0);
    total += spent;
    byName.set(after.name, (byName.get(after.name) ?? 0) + spent);
  }
  const percent = (ticks) => (100 * ticks) / ticksPerSecond / seconds;
  return { percent: percent(total), byName: [...byName].map(([name, ticks]) => [name, percent(ticks)]), changes };
}
