import { expect, it } from "vitest";
import { pageStylesheet } from "../test/page-stylesheet";

// Each animation the rules start, with its theme variable resolved; the reduced-motion block,
// which only shortens animations, is left out.
function animations(css: string): { rule: string; value: string }[] {
  const variables = new Map([...css.matchAll(/(--animate-[\w-]+):\s*([^;]+);/g)].map(([, name, value]) => [name, value.trim()]));
  const found: { rule: string; value: string }[] = [];
  for (const [, selector, body] of css.matchAll(/([^{};]+)\{([^{}]*)\}/g)) {
    for (const [, value] of body.matchAll(/(?:^|;)\s*animation(?:-iteration-count)?:\s*([^;]+)/g)) {
      if (value.includes("!important")) continue;
      found.push({ rule: selector.trim(), value: value.trim().replace(/var\((--animate-[\w-]+)\)/, (_, name: string) => variables.get(name) ?? name) });
    }
  }
  return found;
}

const seconds = (text: string) => (text.endsWith("ms") ? Number.parseFloat(text) / 1000 : Number.parseFloat(text));

// With compositing off, each frame of a running animation is painted in software for as long as
// the window is shown: every spinner, pulse and skeleton comes to rest within a few seconds.
it("runs every animation of the page's classes a few times, then lets it rest", async () => {
  const found = animations(await pageStylesheet());
  expect(found.map(({ rule }) => rule)).toEqual(expect.arrayContaining([".animate-spin", ".animate-pulse", ".motion-safe\\:animate-spin"]));
  for (const { rule, value } of found) {
    expect(value, rule).not.toMatch(/infinite/);
    const [duration] = value.match(/\d*\.?\d+m?s\b/) ?? ["0s"];
    const count = Number(value.match(/(?:^|\s)(\d+)(?:\s|$)/)?.[1] ?? 1);
    expect(seconds(duration) * count, `${rule}: ${value}`).toBeLessThanOrEqual(6);
  }
});
