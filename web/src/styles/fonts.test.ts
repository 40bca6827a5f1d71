import { expect, it } from "vitest";
import { pageStylesheet } from "../test/page-stylesheet";

// Families every engine resolves to an installed face without a match against the font list.
const GENERIC = new Set(["system-ui", "sans-serif", "serif", "monospace", "inherit"]);

// The first family of a font list, with `var(--name, fallback)` followed through the stylesheet's
// own custom properties (the fallback where the property is not set).
function firstFamily(value: string, variables: Map<string, string>, seen = new Set<string>()): string {
  const head = value.trim();
  const reference = /^var\(\s*(--[\w-]+)\s*(?:,\s*([^]*))?\)/.exec(head);
  if (reference) {
    const [, name, fallback] = reference;
    const defined = variables.get(name);
    if (defined !== undefined && !seen.has(name)) return firstFamily(defined, variables, new Set([...seen, name]));
    return fallback === undefined ? name : firstFamily(fallback, variables, seen);
  }
  return head.split(",")[0].trim().replace(/^["']|["']$/g, "");
}

// A named face first costs a font match for each size and weight on a system that lacks it, before
// the first line is laid out; the page starts every list with the system's own family instead.
it("starts every font list of the page with a generic family", async () => {
  const css = await pageStylesheet();
  const variables = new Map([...css.matchAll(/(--[\w-]+):\s*([^;{}]+);/g)].map(([, name, value]) => [name, value.trim()]));
  const lists: { rule: string; value: string }[] = [];
  for (const [, selector, body] of css.matchAll(/([^{};]+)\{([^{}]*)\}/g)) {
    for (const [, value] of body.matchAll(/(?:^|;)\s*font-family:\s*([^;]+)/g)) lists.push({ rule: selector.trim(), value });
    for (const [, name, value] of body.matchAll(/(?:^|;)\s*(--(?:default-)?(?:font-sans|font-mono|font-family|mono-font-family)):\s*([^;]+)/g)) {
      lists.push({ rule: `${selector.trim()} ${name}`, value });
    }
  }
  expect(lists.map(({ rule }) => rule)).toEqual(expect.arrayContaining(["body", ".font-mono"]));
  // The editor's face is the user's own choice of a named face (personalization sets it).
  const page = lists.filter(({ value }) => !value.includes("--editor-font"));
  for (const { rule, value } of page) expect(GENERIC.has(firstFamily(value, variables)), `${rule}: ${value}`).toBe(true);
});
