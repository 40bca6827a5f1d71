// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import policy from "../../../tests/fixtures/work_item_html_policy.json";
import { cleanWorkItemHtml, LINK_ADDRESS, workItemHtmlFragment } from "./work-item-html";

// The same table the back end's cleaner is tried against: the front end's sanitiser alone
// must keep and refuse exactly what it does.

const parsed = (html: string) => {
  const template = document.createElement("template");
  template.innerHTML = html;
  return template.content;
};

const placed = (element: string, attributes: string) =>
  ((policy.placed as Record<string, string>)[element] ?? `<${element} @>x</${element}>`).replace("@", attributes);

const elements = policy.elements as Record<string, string[]>;
const candidates = [...new Set([...policy.everyElement, ...Object.values(elements).flat(), ...policy.otherAttributes])];
const valueOf = (attribute: string) => (attribute === "href" || attribute === "cite" ? "https://x.example/" : "v");

describe("the front end's sanitiser on its own", () => {
  it.each(Object.keys(elements))("keeps <%s> with exactly the attributes the back end keeps", (element) => {
    const attributes = candidates.map((name) => `${name}="${valueOf(name)}"`).join(" ");
    const target = parsed(cleanWorkItemHtml(placed(element, attributes))).querySelector(element);
    expect(target).not.toBeNull();
    const kept = target!.getAttributeNames().filter((name) => !(element === "a" && name === "rel"));
    expect(kept.sort()).toEqual([...policy.everyElement, ...elements[element]].sort());
    if (element === "a") expect(target!.getAttribute("rel")).toBe("noopener noreferrer");
  });

  it("drops every element the back end drops", () => {
    for (const element of policy.refusedElements) {
      const clean = cleanWorkItemHtml(`<p>${placed(element, 'title="t"')}</p>`);
      const names = [...parsed(clean).querySelectorAll("*")].map((kept) => kept.localName);
      expect(names.filter((name) => !(name in elements)), `${element}: ${clean}`).toEqual([]);
    }
  });

  it.each(policy.urls)("$what: kept $kept", ({ value, kept }) => {
    const clean = parsed(cleanWorkItemHtml(`<a href="${value}">t</a><blockquote cite="${value}">q</blockquote>`));
    expect(clean.querySelector("a")!.hasAttribute("href")).toBe(kept);
    expect(clean.querySelector("blockquote")!.hasAttribute("cite")).toBe(kept);
  });
});

describe("service HTML as the page holds it", () => {
  it("holds no address anything could follow, each link still a focusable link", () => {
    const html = policy.urls.map(({ value }, i) => `<p><a href="${value}" title="${i}">link ${i}</a></p>`).join("");
    const fragment = workItemHtmlFragment(html + '<a href="https://ok.example/x" rel="opener" target="_blank">ok</a><a>bare</a>');
    expect(fragment.querySelectorAll("[href], [src], [action], [formaction], [target], [ping], [download]")).toHaveLength(0);
    const links = [...fragment.querySelectorAll("a")];
    expect(links).toHaveLength(policy.urls.length + 2);
    for (const link of links) {
      expect(link.getAttribute("role")).toBe("link");
      expect(link.getAttribute("tabindex")).toBe("0");
    }
    // Only a kept address waits for the confirmed command, as written.
    policy.urls.forEach(({ value, kept }, i) => {
      expect(links[i].getAttribute(LINK_ADDRESS), value).toBe(kept ? parsed(`<a href="${value}">`).querySelector("a")!.getAttribute("href") : null);
    });
    expect(links.at(-2)!.getAttribute(LINK_ADDRESS)).toBe("https://ok.example/x");
    expect(links.at(-1)!.hasAttribute(LINK_ADDRESS)).toBe(false);
  });

  it("keeps a data-href the service wrote from becoming an address", () => {
    const fragment = workItemHtmlFragment('<a data-href="javascript:x()">t</a><p data-href="https://e.example/">p</p>');
    expect(fragment.querySelectorAll(`[${LINK_ADDRESS}]`)).toHaveLength(0);
  });
});
