// The CPU of the settled, shown window in each main view of the GTK shell, on a virtual display,
// with a build running (the sidebar's running ring, the pipeline card's spinner and clock, the
// run's stages): the whole process tree (program and WebKit processes) over 10 s once the view
// has settled, and how often the screen changed meanwhile. The views are opened by clicking
// where the window draws their controls (xdotool); each view is checked on the screen (its text
// differs from the view before) before it is measured; then the tray popover, opened as a panel
// does over the session bus. Last, the fake service stops and the offline window is measured.
// Needs BRINKEL_BIN and FAKE_ADO_BIN, inside tests/tools/private_keyring.sh; BRINKEL_BIN_OTHER
// names a second build, measured in turn with the first (two runs, in an order that turns round).
// GTK_VIEWS_SCREENS=<folder> keeps each measured picture (XWD); GTK_VIEWS_THEME=dark walks the
// dark theme; GTK_VIEWS_RUNS sets the number of runs (2).
import { execFileSync } from "node:child_process";
import { copyFileSync } from "node:fs";
import { loadavg } from "node:os";
import { join } from "node:path";
import { startFakeAdo } from "../../tests/browser/lib/fake_ado.mjs";
import { startBrinkel } from "../../tests/browser/lib/brinkel.mjs";
import { buildRun } from "../../tests/browser/lib/build_runs.mjs";
import { forgetSignIns } from "../../tests/browser/lib/keyring.mjs";
import { makeHome, stopProcess } from "../../tests/browser/lib/processes.mjs";
import { viewsFixture } from "../../tests/browser/lib/views_fixture.mjs";
import { readScreen, rowChanges, settledCpu, signInReturning, sleep, startDisplay, startWindowed, textLines } from "../lib/gtk_session.mjs";

const SETTLED_CPU_LIMIT = 0.5; // % of one core
const RUNS = Number(process.env.GTK_VIEWS_RUNS ?? 2);
const THEME = process.env.GTK_VIEWS_THEME ?? null;
const SETTLE_MS = Number(process.env.GTK_VIEWS_SETTLE_MS ?? 6_000);
const IDLE_MS = 10_000;
const SHOWN_LIMIT_MS = 30_000;
const LIST_LEFT = 340;

// A workspace with something in every view, and one pipeline whose latest run is under way,
// started ten minutes before, in its second stage.
function runningFixture() {
  const fixture = viewsFixture();
  const builds = fixture.extra.builds;
  const running = builds.definitions[1];
  const started = new Date(Date.now() - 10 * 60_000).toISOString();
  builds.runs.push(buildRun(802, running, "inProgress", null, { startTime: started }));
  const record = (id, parentId, type, name, state, order) => ({ id, ...(parentId ? { parentId } : {}), type, name, state, order, ...(state === "completed" ? { result: "succeeded" } : {}) });
  builds.timelines[802] = [
    record("s-build", null, "Stage", "Build", "completed", 1),
    record("s-test", null, "Stage", "Test", "inProgress", 2),
    record("j-unit", "s-test", "Job", "Unit tests", "inProgress", 1),
    record("s-ship", null, "Stage", "Ship", "pending", 3),
  ];
  return fixture;
}

// The tray icon's activation, as a panel sends it over the session bus: it shows the popover.
const activateTray = (pid) =>
  execFileSync("gdbus", ["call", "--session", "--dest", `org.kde.StatusNotifierItem-${pid}-1`, "--object-path", "/StatusNotifierItem", "--method", "org.kde.StatusNotifierItem.Activate", "1200", "40"], { stdio: "pipe" });
const click = (display, [x, y]) => execFileSync("xdotool", ["mousemove", String(x), String(y), "click", "1"], { env: { ...process.env, DISPLAY: display.name } });
// The pointer away from every control, so that no hover state is measured.
const park = (display) => execFileSync("xdotool", ["mousemove", "1270", "1010"], { env: { ...process.env, DISPLAY: display.name } });

// Where the window, at its first size on a 1280×1024 screen, draws what the walk clicks (the
// sidebar's entries as they stand with the running ring shown).
const AT = {
  pullRequests: [84, 102],
  firstCard: [669, 206],
  workItems: [84, 141],
  firstWorkItem: [418, 225],
  pipelines: [84, 185],
  runningDetails: [619, 303],
  repositories: [84, 237],
  settings: [84, 691],
};

// Each step opens a view (from the one before) and names it.
const WALK = [
  { view: "pull request list", open: [] },
  { view: "pull request detail", open: ["firstCard"] },
  { view: "pipelines, a run under way", open: ["pipelines"] },
  { view: "its runs, the running one's stages", open: ["runningDetails"] },
  { view: "work items, list and detail", open: ["workItems", "firstWorkItem"] },
  { view: "repositories", open: ["repositories"] },
  { view: "settings", open: ["settings"] },
  { view: "pull request list again", open: ["pullRequests"] },
  { view: "the tray popover over it", open: ["tray"] },
];

const screenText = (display) => {
  const screen = readScreen(display);
  return { lines: textLines(rowChanges(screen, LIST_LEFT)), bytes: Buffer.from(screen.bytes) };
};

let pictures = 0;
function keep(display, label, view) {
  if (process.env.GTK_VIEWS_SCREENS) copyFileSync(display.picture, join(process.env.GTK_VIEWS_SCREENS, `${String(++pictures).padStart(2, "0")}-${label.replace(/\W/g, "")}-${view.replace(/\W/g, "_")}.xwd`));
}

async function waitForList(display, child, stderr) {
  const started = performance.now();
  for (;;) {
    if (child.exitCode !== null) throw new Error(`the program ended\n${stderr()}`);
    if (screenText(display).lines >= 10) return;
    if (performance.now() - started > SHOWN_LIMIT_MS) throw new Error(`the list was not on the screen within ${SHOWN_LIMIT_MS} ms\n${stderr()}`);
    await sleep(50);
  }
}

async function setTheme(home, fake, bin, theme) {
  const brinkel = await startBrinkel({ home, endpoints: fake.endpoints, bin });
  try {
    const { effectiveLocale, ...personalization } = (await brinkel.ipc("get_settings")).body.ok.personalization;
    void effectiveLocale;
    const answer = await brinkel.ipc("set_personalization", { personalization: { ...personalization, theme } });
    if (!answer.body || !("ok" in answer.body)) throw new Error(`set_personalization failed: ${JSON.stringify(answer.body)}`);
  } finally {
    await brinkel.stop();
  }
}

async function walkOnce(label, bin, display, fakeHome) {
  const fake = await startFakeAdo({ home: fakeHome, fixture: runningFixture() });
  const home = makeHome("brinkel-gtk-views-");
  const figures = [];
  try {
    forgetSignIns();
    await signInReturning(home.dir, fake, { bin });
    if (THEME) await setTheme(home.dir, fake, bin, THEME);
    const run = startWindowed(bin, home.dir, fake, display.name);
    try {
      await waitForList(display, run.child, run.stderr);
      let before = null;
      for (const step of WALK) {
        for (const place of step.open) {
          if (place === "tray") activateTray(run.child.pid);
          else click(display, AT[place]);
          await sleep(1_500);
        }
        park(display);
        await sleep(SETTLE_MS);
        const now = screenText(display);
        if (before && now.bytes.equals(before)) throw new Error(`${label}: ${step.view}: the screen did not change; the walk is lost`);
        before = now.bytes;
        keep(display, label, step.view);
        const cpu = await settledCpu(run.child.pid, display, IDLE_MS);
        figures.push({ view: step.view, ...cpu, lines: now.lines });
      }
      await fake.stop();
      await sleep(SETTLE_MS + 10_000);
      keep(display, label, "offline");
      figures.push({ view: "offline, list shown", ...(await settledCpu(run.child.pid, display, IDLE_MS)), lines: screenText(display).lines });
    } finally {
      await stopProcess(run.child);
    }
  } finally {
    await fake.stop();
    home.remove();
  }
  return figures;
}

const builds = [{ label: "program", bin: process.env.BRINKEL_BIN }];
if (process.env.BRINKEL_BIN_OTHER) builds.push({ label: "other build", bin: process.env.BRINKEL_BIN_OTHER });
if (!builds[0].bin) throw new Error("BRINKEL_BIN is not set");
const work = makeHome("brinkel-gtk-views-work-");
const display = await startDisplay(work.dir);
try {
  const results = new Map(builds.map((build) => [build.label, []]));
  for (let run = 0; run < RUNS; run++) {
    const order = run % 2 === 0 ? builds : [...builds].reverse();
    for (const build of order) {
      results.get(build.label).push(await walkOnce(build.label, build.bin, display, work.dir));
      // A loaded machine stretches every figure, a settled window's as well.
      console.log(`  ${build.label}, run ${run + 1}: the machine's load average ${loadavg()[0].toFixed(1)}`);
    }
  }
  console.log(`GTK shell, settled window per view with a build running: % of a core over ${IDLE_MS / 1000} s (whole process tree), screen changes; two runs`);
  let worst = 0;
  for (const build of builds) {
    console.log(`  ${build.label}: ${build.bin}`);
    const [first, second = first] = results.get(build.label);
    first.forEach((one, index) => {
      const other = second[index];
      worst = build.label === "program" ? Math.max(worst, one.percent, other.percent) : worst;
      const parts = (figure) => figure.byName.filter(([, percent]) => percent >= 0.05).map(([name, percent]) => `${name} ${percent.toFixed(2)}`).join(", ");
      console.log(
        `    ${one.view.padEnd(36)} ${one.percent.toFixed(2)} % / ${other.percent.toFixed(2)} % (spread ${Math.abs(one.percent - other.percent).toFixed(2)}), ` +
          `${one.changes} / ${other.changes} screen changes, ${one.lines} lines; [${parts(one)}] [${parts(other)}]`,
      );
    });
  }
  console.log(`  program's worst settled view ${worst.toFixed(2)} % (target at most ${SETTLED_CPU_LIMIT} %): ${worst <= SETTLED_CPU_LIMIT ? "met" : "NOT met"}`);
} finally {
  await display.stop();
  work.remove();
}
