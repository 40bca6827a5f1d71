// The memory of the program with its GTK shell: the proportional set size (PSS) of the program
// and of every process it starts (the web views' web and network processes, their sandbox),
// summed, once the signed-in pull request list shows on a virtual display without a GPU.
// One run at a time, since processes side by side would share, and so split, their libraries'
// pages; two runs of each build, in turn. Each run also checks that the window shows the list and
// that the mouse wheel scrolls it.
// Needs BRINKEL_BIN and FAKE_ADO_BIN, inside tests/tools/private_keyring.sh (the sign-in lives
// there). BRINKEL_BIN_OTHER names a second build of the program, measured in turn with the first.
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { readFileSync } from "node:fs";
import { startFakeAdo } from "../../tests/browser/lib/fake_ado.mjs";
import { forgetSignIns } from "../../tests/browser/lib/keyring.mjs";
import { makeFixture, makePullRequests } from "../../tests/browser/lib/pr_fixture.mjs";
import { makeHome, stopProcess } from "../../tests/browser/lib/processes.mjs";
import { allPids, processTree, readScreen, rowChanges, signInReturning, sleep, startDisplay, startWindowed, textLines } from "../lib/gtk_session.mjs";

const TARGET_MB = 220;
const RUNS = 2;
const SHOWN_LIMIT_MS = 60_000;
const SETTLE_MS = 8_000;
// Fewer colours than this: no antialiased text on the screen.
const BLANK_COLOURS = 64;
// The list's part of the window, right of the sidebar, shows at least this many lines of text
// when it holds the rows; the empty list ("No reviews requested") shows a handful.
const LIST_LEFT = 340;
const MIN_LIST_LINES = 10;
// The software GL renderer's libraries, counted apart inside each process.
const RENDERER = /libLLVM|libgallium|swrast|_dri\.so|libGLX_mesa|libEGL_mesa/;

// Processes other than the measured ones and their display that map WebKit's library or the GL
// renderer's, such as other programs' tests or their displays: the pages they share lower the
// measured PSS.
const SHARED_LIBRARIES = /libwebkit2gtk|libLLVM/;
function othersSharingLibraries(measured) {
  return allPids().filter((pid) => {
    if (measured.includes(pid)) return false;
    try {
      return SHARED_LIBRARIES.test(readFileSync(`/proc/${pid}/maps`, "utf8"));
    } catch {
      return false;
    }
  }).length;
}

// Where a process's PSS (kB) lies, by its mappings: libraries' pages read from their files;
// libraries' own writable copies (relocated data, their variables); the software GL renderer's
// libraries, counted apart; anonymous memory (the heaps of malloc and of the script engine, JIT
// code, thread stacks); buffers shared with other processes (frames, the X server's images).
function pssOf(pid) {
  const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
  const pss = Number(/^Pss:\s+(\d+) kB/m.exec(rollup)[1]);
  const parts = { libraries: 0, libraryData: 0, renderer: 0, anonymous: 0, shared: 0 };
  let kind = null;
  let pssHere = 0;
  const close = (anonymous) => {
    if (kind === "library") {
      parts.libraries += pssHere - anonymous;
      parts.libraryData += anonymous;
    } else if (kind) parts[kind] += pssHere;
  };
  for (const line of readFileSync(`/proc/${pid}/smaps`, "utf8").split("\n")) {
    const mapping = /^[0-9a-f]+-[0-9a-f]+ \S+ \S+ \S+ \S+\s*(.*)$/.exec(line);
    if (mapping) {
      const name = mapping[1];
      kind = RENDERER.test(name)
        ? "renderer"
        : name === "" || name.startsWith("[")
          ? "anonymous"
          : name.startsWith("/") && !/^\/(dev|memfd:|SYSV)|\(deleted\)$/.test(name)
            ? "library"
            : "shared";
      pssHere = 0;
    } else if (kind && line.startsWith("Pss:")) pssHere = Number(/(\d+)/.exec(line)[1]);
    // The private dirty pages of a file's mapping are the process's own copies of them.
    else if (kind && line.startsWith("Anonymous:")) {
      close(Number(/(\d+)/.exec(line)[1]));
      kind = null;
    }
  }
  return { name: readFileSync(`/proc/${pid}/comm`, "utf8").trim(), pss, ...parts };
}

// The screen's picture: how many colours it has, a digest that changes with any pixel, and the
// lines of text of the list's part.
function screen(display) {
  const picture = readScreen(display);
  const colours = new Set();
  for (const pixel of picture.pixels) colours.add(pixel & 0xffffff);
  const listLines = textLines(rowChanges(picture, LIST_LEFT));
  return { colours: colours.size, digest: createHash("sha256").update(picture.bytes).digest("hex"), listLines };
}

// Turns the mouse wheel over the list, a few times if the page is still busy.
async function scrolled(display) {
  const before = screen(display);
  const xdotool = (...args) => execFileSync("xdotool", args, { env: { ...process.env, DISPLAY: display.name } });
  xdotool("mousemove", "640", "700");
  for (let attempt = 0; attempt < 3; attempt++) {
    for (let step = 0; step < 8; step++) xdotool("click", "5");
    await sleep(1_500);
    if (screen(display).digest !== before.digest) return { before, moved: true };
  }
  return { before, moved: false };
}

async function measure(bin, display) {
  forgetSignIns();
  const home = makeHome("brinkel-gtk-memory-");
  const fake = await startFakeAdo({ home: home.dir, fixture: makeFixture(makePullRequests()) });
  let windowed = null;
  try {
    await signInReturning(home.dir, fake);
    windowed = startWindowed(bin, home.dir, fake, display.name);
    const started = performance.now();
    while (screen(display).listLines < MIN_LIST_LINES) {
      if (windowed.child.exitCode !== null) throw new Error(`the program ended\n${windowed.stderr()}`);
      if (performance.now() - started > SHOWN_LIMIT_MS) throw new Error(`the list's rows did not show\n${windowed.stderr()}`);
      await sleep(200);
    }
    await sleep(SETTLE_MS);
    const shown = screen(display);
    if (shown.listLines < MIN_LIST_LINES) throw new Error(`the window shows ${shown.listLines} lines of the list, not its rows\n${windowed.stderr()}`);
    const { before, moved } = await scrolled(display);
    await sleep(SETTLE_MS / 2);
    const tree = processTree(windowed.child.pid);
    const processes = tree.map((pid) => ({ pid, ...pssOf(pid) }));
    const others = othersSharingLibraries([...tree, display.pid]);
    return { processes, total: processes.reduce((sum, p) => sum + p.pss, 0), colours: before.colours, listLines: shown.listLines, moved, others };
  } finally {
    if (windowed) await stopProcess(windowed.child);
    await fake.stop();
    home.remove();
  }
}

const mb = (kb) => (kb / 1024).toFixed(1);

function describe(label, index, run) {
  const large = run.processes.filter((p) => p.pss >= 1024);
  const parts = large.map((p) => `${p.name} ${mb(p.pss)}${p.renderer > 0 ? ` (GL renderer ${mb(p.renderer)})` : ""}`);
  console.log(`  ${label} run ${index + 1}: ${mb(run.total)} MB = ${parts.join(" + ")}${run.processes.some((p) => p.pss < 1024) ? " + small ones" : ""}`);
  for (const p of large)
    console.log(
      `    ${p.name}: libraries' pages ${mb(p.libraries)}, their own copies ${mb(p.libraryData)}, GL renderer ${mb(p.renderer)}, anonymous ${mb(p.anonymous)}, shared buffers ${mb(p.shared)}`,
    );
  const look = run.colours < BLANK_COLOURS ? "looks BLANK" : "shows text";
  console.log(`    the window ${look} (${run.colours} colours, ${run.listLines} lines of the list); the mouse wheel ${run.moved ? "scrolled" : "did NOT scroll"} the list`);
  if (run.others > 0) console.log(`    ${run.others} other processes shared WebKit's or the GL renderer's libraries meanwhile: alone, the figure would be higher`);
}

const builds = [{ label: "this build", bin: process.env.BRINKEL_BIN }];
if (process.env.BRINKEL_BIN_OTHER) builds.push({ label: "other build", bin: process.env.BRINKEL_BIN_OTHER });
if (!builds[0].bin) throw new Error("BRINKEL_BIN is not set");

const screenDir = makeHome("brinkel-gtk-memory-screen-");
const display = await startDisplay(screenDir.dir);
try {
  const results = new Map(builds.map((build) => [build.label, []]));
  for (let round = 0; round < RUNS; round++) {
    const order = round % 2 === 0 ? builds : [...builds].reverse();
    for (const build of order) results.get(build.label).push(await measure(build.bin, display));
  }
  console.log(`GTK shell memory: PSS of the program and the processes it starts, the pull request list shown (target: at most ${TARGET_MB} MB in all)`);
  for (const build of builds) {
    console.log(`  ${build.label}: ${build.bin}`);
    results.get(build.label).forEach((run, index) => describe(build.label, index, run));
  }
} finally {
  await display.stop();
  screenDir.remove();
}
