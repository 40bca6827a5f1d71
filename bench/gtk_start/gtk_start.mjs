// A returning user's start of the program with its GTK shell, beside WebKitGTK's own
// MiniBrowser opening a static page of 40 rows under the same WebKit set-up (sandboxed web
// process, no compositing, no GL probes), on a virtual display, ten starts of each in turn:
// the time from launch to the first text on the screen, to the list's rows on the screen, and
// the CPU of the whole process tree while the shown window settles with nothing to do.
// The returning user is signed in, has chosen the workspace, and has stored lists that are
// older than their 60 s. The screen is read from Xvfb's picture file: a line of text is a run
// of pixel rows whose colour changes scores of times across them.
// Needs BRINKEL_BIN and FAKE_ADO_BIN, inside tests/tools/private_keyring.sh; BRINKEL_BIN_OTHER
// names a second build, started in turn with the first; MINIBROWSER_BIN another MiniBrowser
// than Debian's. GTK_START_TIMELINE=1 also prints, per build, the medians of the steps of its
// starts (the test build's timeline: the window, the page's load, its first request, the answers
// of the first screen's reads) beside the screen's first text and rows.
import { copyFileSync, existsSync, mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { spawn } from "node:child_process";
import { join } from "node:path";
import { startFakeAdo } from "../../tests/browser/lib/fake_ado.mjs";
import { forgetSignIns } from "../../tests/browser/lib/keyring.mjs";
import { makeFixture, makePullRequests } from "../../tests/browser/lib/pr_fixture.mjs";
import { makeHome, stopProcess } from "../../tests/browser/lib/processes.mjs";
import {
  ageCachedLists,
  cpuTicks,
  processTree,
  readScreen,
  rowChanges,
  settledCpu,
  signInReturning,
  sleep,
  startDisplay,
  startWindowed,
  textLines,
} from "../lib/gtk_session.mjs";

const STARTS = Number(process.env.GTK_START_STARTS ?? 10);
const TIMELINE = process.env.GTK_START_TIMELINE === "1";
const ROWS_LIMIT = 1.5; // the program's rows at most this many times MiniBrowser's
const SETTLED_CPU_LIMIT = 0.5; // % of one core
const SHOWN_LIMIT_MS = 30_000;
// After the rows: what a start still finishes (late answers, the first polls' replies).
const SETTLE_MS = 5_000;
const IDLE_MS = 10_000;
const ROWS = 40;
// The settled list must show at least this many lines of text in the list's part of the window:
// an empty list ("No reviews requested") shows a handful.
const MIN_LIST_LINES = 10;
// Where the program's list begins: right of its sidebar.
const LIST_LEFT = 340;
const MINIBROWSER_CANDIDATES = [
  "/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser",
  "/usr/lib/aarch64-linux-gnu/webkit2gtk-4.1/MiniBrowser",
  "/usr/libexec/webkit2gtk-4.1/MiniBrowser",
];
const PAGE_BACKGROUND = 0xf4f6fb;

// The program's own WebKit set-up, as the GTK shell makes it (skip_gl_probes and the settings of
// its web context): GL off, no render node probe, frames over shared memory, no compositing.
function sameWebKitSetUp() {
  return {
    GDK_GL: "disable",
    WEBKIT_WEB_RENDER_DEVICE_FILE: "/dev/dri/renderD128",
    WEBKIT_DMABUF_RENDERER_FORCE_SHM: "1",
    WEBKIT_FORCE_DMABUF_RENDERER: "1",
    // The shell's hardware acceleration policy "never".
    WEBKIT_DISABLE_COMPOSITING_MODE: "1",
  };
}

// Cards as the list draws them: a title line and a line of details, one after the other.
function writeStaticPage(dir) {
  const background = `#${PAGE_BACKGROUND.toString(16).padStart(6, "0")}`;
  const rows = Array.from(
    { length: ROWS },
    (_, i) =>
      `<li><b>Fix storefront change ${200 - i}</b><br><span>#${200 - i} · Jun Seo · feature/change-${200 - i} → main · 3 days ago</span></li>`,
  ).join("\n");
  const path = join(dir, "rows.html");
  writeFileSync(
    path,
    `<!doctype html><html lang="en"><head><meta charset="utf-8"><title>Rows</title><style>
body{margin:0;padding:20px;background:${background};font:14px sans-serif;color:#1f2937}
ul{list-style:none;margin:0;padding:0}li{background:#fff;border:1px solid #e5e7eb;border-radius:12px;margin:0 0 10px;padding:12px 16px}
span{font-size:12px;color:#4b5563}</style></head><body><h1>Pull Requests</h1><ul>
${rows}
</ul></body></html>`,
  );
  return path;
}

function findMiniBrowser() {
  const found = [process.env.MINIBROWSER_BIN, ...MINIBROWSER_CANDIDATES].find((path) => path && existsSync(path));
  if (!found) throw new Error("no MiniBrowser: install libwebkit2gtk-4.1-0 (Debian ships it there) or set MINIBROWSER_BIN");
  return found;
}

function startMiniBrowser(bin, home, display, page) {
  const env = {
    PATH: process.env.PATH,
    HOME: home,
    XDG_DATA_HOME: join(home, "data"),
    XDG_CACHE_HOME: join(home, "cache"),
    XDG_CONFIG_HOME: join(home, "config"),
    XDG_RUNTIME_DIR: join(home, "runtime"),
    DISPLAY: display,
    DBUS_SESSION_BUS_ADDRESS: process.env.DBUS_SESSION_BUS_ADDRESS,
    LANG: "en_US.UTF-8",
    NO_AT_BRIDGE: "1",
    ...sameWebKitSetUp(),
  };
  for (const dir of [env.XDG_DATA_HOME, env.XDG_CACHE_HOME, env.XDG_CONFIG_HOME, env.XDG_RUNTIME_DIR]) mkdirSync(dir, { recursive: true, mode: 0o700 });
  const child = spawn(bin, ["--enable-sandbox", `file://${page}`], { env, stdio: ["ignore", "ignore", "pipe"] });
  let stderr = "";
  child.stderr.on("data", (chunk) => (stderr += chunk));
  return { child, stderr: () => stderr };
}

// Reads the screen until `until` says stop; keeps, per picture, when it was read and its text
// rows' colour changes (left of and right of `split`).
async function watchScreen(display, split, child, stderr) {
  const frames = [];
  const started = performance.now();
  for (;;) {
    const screen = readScreen(display);
    frames.push({ at: performance.now() - started, left: rowChanges(screen, 0, split), right: rowChanges(screen, split) });
    if (child.exitCode !== null) throw new Error(`the program ended\n${stderr()}`);
    const last = frames.at(-1);
    if (textLines(last.right) >= MIN_LIST_LINES && frames.length > 1 && sameLines(frames.at(-2), last)) {
      // Shown and stable for one more picture: the settle time below catches later changes.
      return { frames, started };
    }
    if (performance.now() - started > SHOWN_LIMIT_MS) return { frames, started, timedOut: true };
    await sleep(5);
  }
}

const sameLines = (a, b) => textLines(a.right) === textLines(b.right);

// The first text anywhere in the page (below `top`), and the first picture from which the
// list's part shows at least nine tenths of the lines it shows once settled.
function timesOf(frames, settled, top) {
  const pageLines = (frame) => textLines(frame.left, { top }) + textLines(frame.right, { top });
  const firstText = frames.find((frame) => pageLines(frame) > 0);
  const wanted = Math.ceil(textLines(settled.right, { top }) * 0.9);
  let rows = null;
  for (let i = frames.length - 1; i >= 0 && textLines(frames[i].right, { top }) >= wanted; i--) rows = frames[i];
  return { firstText: firstText?.at ?? null, rows: rows?.at ?? null, lines: textLines(settled.right, { top }) };
}

let pictures = 0;
// The window of the start before is gone from the screen.
async function clearScreen(display) {
  const started = performance.now();
  while (textLines(rowChanges(readScreen(display))) > 0) {
    if (performance.now() - started > 10_000) throw new Error("the screen still shows text of the start before");
    await sleep(50);
  }
}

// The steps of one start, in ms from its launch, from the test build's timeline file.
function startSteps(file, launchedAt) {
  if (!file || !existsSync(file)) return null;
  const marks = readFileSync(file, "utf8")
    .split("\n")
    .filter(Boolean)
    .map((line) => {
      const space = line.indexOf(" ");
      return { at: Number(line.slice(0, space)) * 1000 - launchedAt, step: line.slice(space + 1) };
    });
  const first = (test) => marks.find(({ step }) => test(step))?.at ?? null;
  const commands = new Map();
  const answered = new Map();
  for (const { at, step } of marks) {
    const asked = /^ipc> (\d+) (\S+)/.exec(step);
    if (asked && !commands.has(asked[2])) commands.set(asked[2], asked[1]);
    const answer = /^ipc< (\d+)/.exec(step);
    if (answer && !answered.has(answer[1])) answered.set(answer[1], at);
  }
  const answerOf = (command) => answered.get(commands.get(command)) ?? null;
  const listIds = [...marks].filter(({ step }) => / list_pull_requests$/.test(step)).slice(0, 3).map(({ step }) => step.split(" ")[1]);
  const lists = listIds.length ? Math.max(...listIds.map((id) => answered.get(id) ?? Infinity)) : null;
  return {
    "program's main": first((step) => step === "main"),
    "GTK ready": first((step) => step === "gtk-ready"),
    "window shown": first((step) => step === "window"),
    // The program's loop runs from here: WebKit's answers to the window reach it only now.
    "loop": first((step) => step === "loop"),
    "page load started": first((step) => step === "page-load-started"),
    "page loaded": first((step) => step === "page-load-finished"),
    "script's first request": first((step) => step.startsWith("ipc> ")),
    "account answered": answerOf("get_account"),
    "lists answered": Number.isFinite(lists) ? lists : null,
  };
}

async function oneStart(label, display, launch, { split, pageTop, timeline }) {
  await clearScreen(display);
  if (timeline) rmSync(timeline, { force: true });
  const launchedAt = Date.now();
  const run = launch();
  try {
    const { frames, timedOut } = await watchScreen(display, split, run.child, run.stderr);
    if (timedOut) throw new Error(`${label}: the list was not on the screen within ${SHOWN_LIMIT_MS} ms\n${run.stderr()}`);
    await sleep(SETTLE_MS);
    const screen = readScreen(display);
    // GTK_START_SCREENS=<folder> keeps each settled picture (XWD) to look at what was measured.
    if (process.env.GTK_START_SCREENS) copyFileSync(display.picture, join(process.env.GTK_START_SCREENS, `${label.replace(/\W/g, "")}-${++pictures}.xwd`));
    const settled = { left: rowChanges(screen, 0, split), right: rowChanges(screen, split) };
    const top = pageTop(screen);
    const times = timesOf(frames, settled, top);
    if (times.lines < MIN_LIST_LINES) throw new Error(`${label}: the settled window shows ${times.lines} lines of the list, not a list`);
    // What the start cost each process, to the settled window: the page's work is the web process's.
    const startCpu = new Map();
    for (const pid of processTree(run.child.pid)) {
      const spent = cpuTicks(pid);
      if (spent) startCpu.set(spent.name, (startCpu.get(spent.name) ?? 0) + spent.ticks * 10);
    }
    const cpu = await settledCpu(run.child.pid, display, IDLE_MS);
    return { ...times, cpu, startCpu, steps: startSteps(timeline, launchedAt) };
  } finally {
    await stopProcess(run.child);
  }
}

// Below MiniBrowser's own tool bar: the first pixel row of the page's background.
function pageTopOf(screen) {
  for (let y = 0; y < screen.height; y++) if ((screen.pixels[y * screen.stride + 4] & 0xffffff) === PAGE_BACKGROUND) return y;
  throw new Error("MiniBrowser's page is not on the screen");
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// One run: a sign-in per program build, then STARTS starts of each, in turn, in an order that
// turns round every start.
async function measureRun(display, builds, miniBrowser, page, fakeHome) {
  const fake = await startFakeAdo({ home: fakeHome, fixture: makeFixture(makePullRequests()) });
  const browserHome = makeHome("brinkel-gtk-start-minibrowser-");
  const homes = builds.map(() => makeHome("brinkel-gtk-start-"));
  const results = new Map([...builds.map((build) => [build.label, []]), ["MiniBrowser", []]]);
  try {
    const contenders = [
      ...builds.map((build, index) => ({
        label: build.label,
        timeline: TIMELINE ? join(homes[index].dir, "timeline.txt") : null,
        launch: () => {
          ageCachedLists(homes[index].dir);
          const extra = TIMELINE ? { BRINKEL_TEST_TIMELINE: join(homes[index].dir, "timeline.txt") } : {};
          return startWindowed(build.bin, homes[index].dir, fake, display.name, extra);
        },
        split: LIST_LEFT,
        pageTop: () => 0,
      })),
      { label: "MiniBrowser", launch: () => startMiniBrowser(miniBrowser, browserHome.dir, display.name, page), split: 0, pageTop: pageTopOf },
    ];
    for (let start = 0; start < STARTS; start++) {
      const order = start % 2 === 0 ? contenders : [...contenders].reverse();
      for (const contender of order) {
        if (contender.label !== "MiniBrowser") {
          // Each build keeps its own sign-in in the one session keyring: signed in again before each of its starts.
          forgetSignIns();
          await signInReturning(homes[contenders.indexOf(contender)].dir, fake);
        }
        results.get(contender.label).push(await oneStart(contender.label, display, contender.launch, contender));
      }
    }
  } finally {
    await fake.stop();
    for (const home of homes) home.remove();
    browserHome.remove();
  }
  return results;
}

function summary(starts) {
  return {
    firstText: median(starts.map((s) => s.firstText)),
    rows: median(starts.map((s) => s.rows)),
    cpu: median(starts.map((s) => s.cpu.percent)),
    changes: median(starts.map((s) => s.cpu.changes)),
    lines: median(starts.map((s) => s.lines)),
    webStartMs: median(starts.map((s) => s.startCpu.get("WebKitWebProces") ?? 0)),
    ownStartMs: median(starts.map((s) => s.startCpu.get("brinkel") ?? s.startCpu.get("MiniBrowser") ?? 0)),
  };
}

const builds = [{ label: "program", bin: process.env.BRINKEL_BIN }];
if (process.env.BRINKEL_BIN_OTHER) builds.push({ label: "other build", bin: process.env.BRINKEL_BIN_OTHER });
if (!builds[0].bin) throw new Error("BRINKEL_BIN is not set");
const miniBrowser = findMiniBrowser();
const work = makeHome("brinkel-gtk-start-work-");
const page = writeStaticPage(work.dir);
const display = await startDisplay(work.dir);
try {
  const runs = [];
  for (let run = 0; run < 2; run++) runs.push(await measureRun(display, builds, miniBrowser, page, work.dir));
  const ms = (value) => (value === null ? "—" : `${Math.round(value)} ms`);
  console.log(`GTK shell start, returning user, ${STARTS} starts of each in turn per run (medians); MiniBrowser: ${miniBrowser}`);
  for (const build of builds) console.log(`  ${build.label}: ${build.bin}`);
  const labels = [...builds.map((build) => build.label), "MiniBrowser"];
  const summaries = runs.map((run) => new Map(labels.map((label) => [label, summary(run.get(label))])));
  summaries.forEach((run, index) => {
    console.log(`  run ${index + 1}:`);
    for (const label of labels) {
      const figures = run.get(label);
      console.log(
        `    ${label.padEnd(11)}  first text ${ms(figures.firstText)}, rows on screen ${ms(figures.rows)} (${figures.lines} lines), settled window ${figures.cpu.toFixed(2)} % of a core, ${figures.changes} screen changes in ${IDLE_MS / 1000} s; ` +
          `CPU to the settled window: web process ${ms(figures.webStartMs)}, the program's own process ${ms(figures.ownStartMs)}`,
      );
    }
    for (const build of builds) {
      const steps = runs[index].get(build.label).map((start) => start.steps).filter(Boolean);
      if (steps.length) {
        const names = Object.keys(steps[0]);
        const line = names.map((name) => `${name} ${ms(median(steps.map((s) => s[name] ?? NaN)))}`);
        console.log(`    ${build.label}'s start (medians from launch): ${line.join(", ")}, first text ${ms(run.get(build.label).firstText)}, rows ${ms(run.get(build.label).rows)}`);
      }
      const heavy = new Map();
      for (const start of runs[index].get(build.label)) for (const [name, percent] of start.cpu.byName) heavy.set(name, [...(heavy.get(name) ?? []), percent]);
      console.log(`    ${build.label}'s settled CPU by process (medians): ${[...heavy].map(([name, values]) => `${name} ${median(values).toFixed(2)} %`).join(", ")}`);
    }
  });
  const spread = (label, pick) => {
    const values = summaries.map((run) => pick(run.get(label)));
    return `${Math.round(Math.abs(values[0] - values[1]))} ms (${((100 * Math.abs(values[0] - values[1])) / Math.max(...values)).toFixed(0)} %)`;
  };
  console.log(`  spread between the runs (rows; first text): ${labels.map((label) => `${label} ${spread(label, (f) => f.rows)}; ${spread(label, (f) => f.firstText)}`).join(", ")}`);
  const worstRatio = Math.max(...summaries.map((run) => run.get("program").rows / run.get("MiniBrowser").rows));
  const worstCpu = Math.max(...summaries.map((run) => run.get("program").cpu));
  console.log(
    `  program's rows: ${worstRatio.toFixed(2)}× MiniBrowser's at worst (target at most ${ROWS_LIMIT}×): ${worstRatio <= ROWS_LIMIT ? "met" : "NOT met"}; ` +
      `settled window ${worstCpu.toFixed(2)} % at worst (target at most ${SETTLED_CPU_LIMIT} %): ${worstCpu <= SETTLED_CPU_LIMIT ? "met" : "NOT met"}`,
  );
} finally {
  await display.stop();
  work.remove();
}
