import DOMPurify from "dompurify";

// The back end's cleaning policy held again, rule for rule: either cleaner alone keeps the
// page safe, and neither lets through what the other refuses.
const EVERY_ELEMENT = ["lang", "title"];
const CELL_PART = ["align", "char", "charoff"];
const CELL = [...CELL_PART, "colspan", "headers", "rowspan"];
const ELEMENT_ATTRIBUTES: Readonly<Record<string, readonly string[]>> = {
  p: [], br: [], strong: [], em: [], ul: [], ol: ["start"], li: [], code: [], pre: [],
  a: ["href", "hreflang"], blockquote: ["cite"],
  h1: [], h2: [], h3: [], h4: [], h5: [], h6: [],
  table: [...CELL_PART, "summary"], thead: CELL_PART, tbody: CELL_PART, tr: CELL_PART,
  th: [...CELL, "scope"], td: CELL,
};
const URL_ATTRIBUTES = ["href", "cite"];
const ALL_ATTRIBUTES = [...new Set([...EVERY_ELEMENT, ...Object.values(ELEMENT_ATTRIBUTES).flat()])];

// Where an inserted link keeps its address: nothing in the page follows it by itself.
export const LINK_ADDRESS = "data-href";

// As a browser reads an address before resolving it: C0 controls and blanks around it
// dropped, tabs and line breaks inside it removed.
function asBrowserReads(value: string): string {
  let start = 0;
  let end = value.length;
  while (start < end && value.charCodeAt(start) <= 0x20) start++;
  while (end > start && value.charCodeAt(end - 1) <= 0x20) end--;
  return value.slice(start, end).replace(/[\t\n\r]/g, "");
}

// The longest address either cleaner reads, in UTF-8 bytes: reading a host of many non-ASCII
// labels costs the square of its length, and no real link is this long.
export const LONGEST_CHECKED_URL = 8 * 1024;
const utf8 = new TextEncoder();

// Relative addresses stay; one that names a scheme must parse and be http, https or mailto.
export function allowedUrl(value: string): boolean {
  if (value.length > LONGEST_CHECKED_URL || utf8.encode(value).length > LONGEST_CHECKED_URL) return false;
  const read = asBrowserReads(value);
  // "//host" and "\\host" (and their mixtures) reach another host while looking relative.
  if (/^[/\\][/\\]/.test(read)) return false;
  if (!/^[A-Za-z][A-Za-z0-9+.-]*:/.test(read)) return true;
  let url: URL;
  try {
    url = new URL(read);
  } catch {
    return false;
  }
  return url.protocol === "http:" || url.protocol === "https:" || url.protocol === "mailto:";
}

const purifier = DOMPurify(window);
purifier.addHook("uponSanitizeAttribute", (node, data) => {
  const name = data.attrName;
  const allowed = EVERY_ELEMENT.includes(name) || (ELEMENT_ATTRIBUTES[node.nodeName.toLowerCase()]?.includes(name) ?? false);
  if (!allowed) {
    data.keepAttr = false;
    return;
  }
  if (!URL_ATTRIBUTES.includes(name)) return;
  // The value as written, not as DOMPurify trimmed it: the rule above reads it as a browser does.
  const written = node.getAttribute(name) ?? "";
  if (!allowedUrl(written)) {
    data.keepAttr = false;
    return;
  }
  data.attrValue = written;
  data.forceKeepAttr = true;
});
purifier.addHook("afterSanitizeAttributes", (node) => {
  if (node.nodeName === "A") node.setAttribute("rel", "noopener noreferrer");
});

const POLICY = {
  ALLOWED_TAGS: Object.keys(ELEMENT_ATTRIBUTES),
  ALLOWED_ATTR: ALL_ATTRIBUTES,
  // Their values are no addresses: kept whatever they say, as the back end keeps them.
  ADD_URI_SAFE_ATTR: ALL_ATTRIBUTES.filter((name) => !URL_ATTRIBUTES.includes(name)),
  ALLOW_DATA_ATTR: false,
  ALLOW_ARIA_ATTR: false,
};

// The cleaned HTML with its links as the back end writes them.
export function cleanWorkItemHtml(html: string): string {
  return purifier.sanitize(html, POLICY);
}

// The one way service HTML enters the page: cleaned, and every link inert. A link keeps its
// look and is still a link to the keyboard and to a screen reader, but holds no href, so no
// click, middle click, context menu or drag can follow it; only the confirmed command opens it.
export function workItemHtmlFragment(html: string): DocumentFragment {
  // Null only for XHTML that does not parse; this is HTML.
  const fragment = purifier.sanitize(html, { ...POLICY, RETURN_DOM_FRAGMENT: true }) ?? document.createDocumentFragment();
  for (const link of fragment.querySelectorAll("a")) {
    const href = link.getAttribute("href");
    link.removeAttribute("href");
    if (href !== null) link.setAttribute(LINK_ADDRESS, href);
    link.setAttribute("role", "link");
    link.setAttribute("tabindex", "0");
  }
  return fragment;
}
