// The accessibility audit of a page as it stands: axe-core's WCAG 2.0 and 2.1 A and AA rules
// and its best practices, and the focus of an open modal.
import { join } from "node:path";
import AxeBuilder from "@axe-core/playwright";

const TAGS = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "best-practice"];

// Rules switched off for one kind of element each, where meeting them would change a text or a
// layout that the program's design fixes: [rule, a selector the element matches].
const RULES_OFF = [
  // A preset option is named by its alias, name and body; it also shows " · Built-in" or
  // " · Custom" after the name, which the name leaves out.
  ["label-content-name-mismatch", '[role="option"][id^="comment-presets-"]'],
  // The header's palette button is named "Open command palette" by design; it shows "Search".
  ["label-content-name-mismatch", 'header button[aria-keyshortcuts="Control+K Meta+K"]'],
  // The comment box is a combobox by the WAI-ARIA pattern (it offers the presets as a list),
  // and a text area, which HTML allows no role: the box stays multi-line.
  ["aria-allowed-role", "textarea#pr-comment"],
];

// One line per element that breaks a rule: "rule (impact) selector: what is wrong".
export async function accessibilityViolations(page) {
  const results = await new AxeBuilder({ page })
    // Still marked experimental in axe, and the reason a name must begin with its visible text.
    // Set first: the options replace whatever was set before them.
    .options({ rules: { "label-content-name-mismatch": { enabled: true } } })
    .withTags(TAGS)
    .analyze();
  const lines = [];
  for (const violation of results.violations) {
    for (const node of violation.nodes) {
      if (violation.id === "label-content-name-mismatch" && (await nameStartsWithVisibleLabel(page, node.target))) continue;
      if (await switchedOff(page, violation.id, node.target)) continue;
      lines.push(`${violation.id} (${violation.impact}) ${node.target.join(" ")}: ${node.failureSummary.replace(/\s+/g, " ")}`);
    }
  }
  return lines;
}

function switchedOff(page, rule, target) {
  const selectors = RULES_OFF.filter(([off]) => off === rule).map(([, selector]) => selector);
  if (selectors.length === 0) return false;
  return page.evaluate(({ element, selectors }) => selectors.some((selector) => document.querySelector(element)?.matches(selector)), { element: target.join(" "), selectors });
}

// axe compares a control's name with its visible text word by word, counting what is drawn but
// hidden from assistive technology. Two cases where that misjudges a name that starts with the
// visible label: text hidden on purpose (a key hint that aria-keyshortcuts tells, a count the
// name tells in words), and Korean, whose particle joins the word ("목록으로 돌아가기" starts
// with "목록"). The name must start with the visible text less what is hidden, as text.
function nameStartsWithVisibleLabel(page, target) {
  return page.evaluate((selector) => {
    const control = document.querySelector(selector);
    if (!control?.hasAttribute("aria-label")) return false;
    const copy = control.cloneNode(true);
    for (const node of copy.querySelectorAll('[aria-hidden="true"]')) node.remove();
    const words = (text) => text.toLowerCase().normalize("NFKD").split(/[^\p{L}\p{N}]+/u).filter(Boolean).join(" ");
    const label = words(copy.textContent ?? "");
    return label !== "" && words(control.getAttribute("aria-label") ?? "").startsWith(label);
  }, target.join(" "));
}

// Adds every violation of the page to `found`, `where` naming the view and its state. With
// BRINKEL_AUDIT_SHOTS naming a folder, each audited state is also kept there as a screenshot.
export async function expectAccessible(page, where, found = []) {
  const shots = process.env.BRINKEL_AUDIT_SHOTS;
  if (shots) await page.screenshot({ path: join(shots, `${where.replace(/[^\p{L}\p{N}]+/gu, "_")}.png`) });
  const violations = await accessibilityViolations(page);
  found.push(...violations.map((line) => `${where}: ${line}`));
  return violations;
}

const TABBABLE =
  'a[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"])';

// Whether the focus is inside the open modal.
function focusInside(dialog) {
  return dialog.evaluate((node) => node.contains(document.activeElement));
}

// Tab past the modal's last control and Shift+Tab past its first keep the focus inside; Escape
// from a control in between closes it and gives the focus back to `opener`. Answers what failed;
// the modal is closed afterwards either way.
export async function modalFocusProblems(page, dialog, opener) {
  const problems = [];
  await dialog.waitFor();
  const tabbable = dialog.locator(TABBABLE).filter({ visible: true });
  const count = await tabbable.count();
  if (count === 0) return ["the modal has no control"];
  await tabbable.nth(count - 1).focus();
  await page.keyboard.press("Tab");
  if (!(await focusInside(dialog))) problems.push("Tab past the last control leaves the modal");
  await tabbable.first().focus();
  await page.keyboard.press("Shift+Tab");
  if (!(await focusInside(dialog))) problems.push("Shift+Tab past the first control leaves the modal");
  // Out through the far end, then Escape from wherever that left the focus.
  await tabbable.nth(count - 1).focus();
  await page.keyboard.press("Tab");
  await page.keyboard.press("Escape");
  const closed = await dialog
    .waitFor({ state: "detached", timeout: 3_000 })
    .then(() => true)
    .catch(() => false);
  if (!closed) {
    problems.push("Escape after a Tab does not close the modal");
    await tabbable.first().focus();
    await page.keyboard.press("Escape");
    await dialog.waitFor({ state: "detached" });
    return problems;
  }
  // Given back a tick after the modal has gone, or moved on purpose by the view.
  await page.waitForFunction((node) => node === document.activeElement, await opener.elementHandle(), { timeout: 2_000 }).catch(() => {});
  const stillInert = await page.evaluate(() => [...document.querySelectorAll("[inert]")].filter((node) => node.id !== "workspace-sidebar").length);
  if (stillInert > 0) problems.push(`${stillInert} elements stay inert after the modal closed`);
  if (!(await opener.evaluate((node) => node === document.activeElement)))
    problems.push(`the focus is not back on the control that opened the modal but on ${await page.evaluate(() => document.activeElement?.outerHTML.slice(0, 80))}`);
  return problems;
}
