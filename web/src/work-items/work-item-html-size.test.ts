// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { LINK_ADDRESS, LONGEST_CHECKED_URL, allowedUrl, workItemHtmlFragment } from "./work-item-html";

// The largest answers the back end's cleaner writes for a description at its 262,144-byte
// cap, in the form it writes them: 512 elements deep (its depth bound) and megabytes of
// escaped text; wide ones (it writes up to 131,072 sibling nodes) at the widths this test DOM
// can hold in time, since its own DOM grows slower than linearly past a few thousand
// siblings. The page's cleaner must keep each whole, no more and no less.

const repeat = (unit: string, times: number) => unit.repeat(times);
const REL = ' rel="noopener noreferrer"';

function counted(fragment: DocumentFragment) {
  let elements = 0;
  let texts = 0;
  let depth = 0;
  const walk = [{ node: fragment as Node, level: 0 }];
  while (walk.length > 0) {
    const { node, level } = walk.pop()!;
    if (node.nodeType === Node.ELEMENT_NODE) {
      elements++;
      depth = Math.max(depth, level);
    } else if (node.nodeType === Node.TEXT_NODE) texts++;
    for (const child of node.childNodes) walk.push({ node: child, level: level + 1 });
  }
  return { elements, texts, depth };
}

describe("the largest cleaned answers in the page's cleaner", () => {
  it.each([
    ["blockquotes", "<blockquote>", "</blockquote>", 1],
    ["lists", "<ul><li>", "</li></ul>", 2],
    ["tables", "<table><tbody><tr><td>", "</td></tr></tbody></table>", 4],
  ])("keeps %s nested 512 elements deep, with the text at the bottom", (_, open, close, perUnit) => {
    const units = 512 / perUnit;
    const fragment = workItemHtmlFragment(repeat(open, units) + "deepest" + repeat(close, units));
    expect(counted(fragment)).toEqual({ elements: 512, texts: 1, depth: 512 });
    expect(fragment.textContent).toBe("deepest");
  });

  it("keeps thousands of sibling nodes", () => {
    expect(counted(workItemHtmlFragment(repeat("<p>x</p>", 4_096)))).toEqual({ elements: 4_096, texts: 4_096, depth: 1 });
    expect(counted(workItemHtmlFragment(repeat("x<br>", 4_096)))).toEqual({ elements: 4_096, texts: 4_096, depth: 1 });
  });

  it("keeps every one of thousands of links inert", () => {
    const fragment = workItemHtmlFragment(repeat(`<a href="http://h.example/x"${REL}>y</a>`, 2_048));
    expect(fragment.querySelectorAll(`a[${LINK_ADDRESS}="http://h.example/x"]`)).toHaveLength(2_048);
    expect(fragment.querySelectorAll("[href]")).toHaveLength(0);
  });

  it("keeps megabytes of escaped text as one text", () => {
    const fragment = workItemHtmlFragment("<p>" + repeat("&amp;&lt;&quot;", 100_000) + "</p>");
    expect(counted(fragment)).toEqual({ elements: 1, texts: 1, depth: 1 });
    expect(fragment.textContent).toHaveLength(300_000);
  });
});

describe("addresses past the longest either cleaner reads", () => {
  it("are refused at the length the back end refuses, counted in UTF-8 bytes", () => {
    const longest = "https://example.com/?q=".padEnd(LONGEST_CHECKED_URL, "a");
    expect(allowedUrl(longest)).toBe(true);
    expect(allowedUrl(longest + "a")).toBe(false);
    // 2,731 characters, 8,193 bytes.
    expect(allowedUrl("https://example.com/" + "가".repeat((LONGEST_CHECKED_URL - 20) / 3 + 1))).toBe(false);
    const fragment = workItemHtmlFragment(`<a href="${longest}a">t</a><blockquote cite="${longest}a">q</blockquote>`);
    expect(fragment.querySelector("a")!.hasAttribute(LINK_ADDRESS)).toBe(false);
    expect(fragment.querySelector("blockquote")!.hasAttribute("cite")).toBe(false);
  });
});
