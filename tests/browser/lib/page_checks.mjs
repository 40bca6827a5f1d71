// What a user at a small window or with weak eyes runs into: boxes cut off at the edge, and
// text too faint against what it is drawn on.

// What `probe` answers once it answers none, or at the deadline: colours may still be in
// their transition right after a theme change, and views may still be settling.
export async function settledProblems(probe, deadline = 10_000) {
  const until = Date.now() + deadline;
  for (;;) {
    const found = await probe();
    if (found.length === 0 || Date.now() >= until) return found;
    await new Promise((resolve) => setTimeout(resolve, 200));
  }
}

// Every visible element under `root` whose box runs past the viewport, or past the inner edge
// of an ancestor that clips or scrolls it sideways. Boxes inside a vertical scroller may run
// past its bottom: that is what scrolling is for. Answers "tag.class: why" lines.
export function cutOffElements(page, root) {
  return page.evaluate((selector) => {
    const found = [];
    const width = document.documentElement.clientWidth;
    const height = document.documentElement.clientHeight;
    const name = (element) => `${element.tagName.toLowerCase()}${element.dataset.testid ? `[${element.dataset.testid}]` : ""}.${[...element.classList].slice(0, 4).join(".")} "${(element.textContent ?? "").trim().slice(0, 30)}"`;
    const clips = (style, axis) => ["hidden", "clip", "auto", "scroll"].includes(axis === "x" ? style.overflowX : style.overflowY);
    for (const element of document.querySelectorAll(`${selector} *`)) {
      const box = element.getBoundingClientRect();
      const style = getComputedStyle(element);
      if (box.width === 0 || box.height === 0 || style.visibility === "hidden" || element.closest("[hidden], .sr-only")) continue;
      let scrolledVertically = false;
      for (let parent = element.parentElement; parent && parent !== document.body; parent = parent.parentElement) {
        const parentStyle = getComputedStyle(parent);
        const edge = parent.getBoundingClientRect();
        if (clips(parentStyle, "x") && (box.left < edge.left - 0.5 || box.right > edge.right + 0.5))
          found.push(`${name(element)}: ${Math.round(box.right - edge.right)} px past ${name(parent)}`);
        if (clips(parentStyle, "y")) scrolledVertically = true;
      }
      if (box.right > width + 0.5 || box.left < -0.5) found.push(`${name(element)}: runs ${Math.round(box.right - width)} px past the window`);
      if (!scrolledVertically && box.bottom > height + 0.5) found.push(`${name(element)}: runs ${Math.round(box.bottom - height)} px below the window`);
    }
    return [...new Set(found)];
  }, root);
}

// The contrast of every element under `root` that holds text of its own, against the colours
// painted behind it (the browser composites them, so translucent layers count), with the
// WCAG limit for its size (3:1 from 24 px, or 18.66 px bold). Answers the ones below it.
export function faintTexts(page, root) {
  return page.evaluate((selector) => {
    const canvas = document.createElement("canvas");
    canvas.width = 1;
    canvas.height = 1;
    const context = canvas.getContext("2d", { willReadFrequently: true });
    const pixel = () => [...context.getImageData(0, 0, 1, 1).data.slice(0, 3)];
    const linear = (value) => {
      const c = value / 255;
      return c <= 0.04045 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
    };
    const luminance = ([r, g, b]) => 0.2126 * linear(r) + 0.7152 * linear(g) + 0.0722 * linear(b);
    const backdrop = (element) => {
      const layers = [];
      for (let at = element; at; at = at.parentElement) layers.unshift(at);
      context.globalAlpha = 1;
      context.fillStyle = "#ffffff";
      context.fillRect(0, 0, 1, 1);
      for (const layer of layers) {
        const colour = getComputedStyle(layer).backgroundColor;
        context.fillStyle = colour;
        context.fillRect(0, 0, 1, 1);
      }
      return pixel();
    };
    const opacity = (element) => {
      let product = 1;
      for (let at = element; at; at = at.parentElement) product *= Number(getComputedStyle(at).opacity);
      return product;
    };
    const faint = [];
    for (const element of document.querySelectorAll(`${selector} *`)) {
      const ownText = [...element.childNodes].some((node) => node.nodeType === Node.TEXT_NODE && node.textContent.trim() !== "");
      const box = element.getBoundingClientRect();
      // A control that cannot be used is exempt, as WCAG has it.
      if (!ownText || box.width === 0 || element.closest('[hidden], .sr-only, :disabled, [aria-disabled="true"]')) continue;
      const style = getComputedStyle(element);
      const behind = backdrop(element);
      context.globalAlpha = opacity(element);
      context.fillStyle = style.color;
      context.fillRect(0, 0, 1, 1);
      const front = pixel();
      const [light, dark] = [luminance(front), luminance(behind)].sort((a, b) => b - a);
      const ratio = (light + 0.05) / (dark + 0.05);
      const size = parseFloat(style.fontSize);
      const large = size >= 24 || (size >= 18.66 && Number(style.fontWeight) >= 700);
      const limit = large ? 3 : 4.5;
      if (ratio < limit) faint.push(`"${element.textContent.trim().slice(0, 30)}" ${ratio.toFixed(2)}:1 (needs ${limit}) ${front} on ${behind}`);
    }
    return [...new Set(faint)];
  }, root);
}

// The controls outside `overlay` that its box lies over: what a floating layer hides from a click.
export function coveredControls(page, overlay) {
  return page.evaluate((selector) => {
    const layer = document.querySelector(selector);
    if (!layer) return [];
    const over = layer.getBoundingClientRect();
    const found = [];
    for (const control of document.querySelectorAll("button, a[href], input, select, textarea, [role='button'], [tabindex='0']")) {
      if (layer.contains(control) || control.closest("[hidden], .sr-only")) continue;
      // Only the part of the control its scrolling boxes show: a tall one scrolled partly out of
      // its box lies under nothing there.
      const box = control.getBoundingClientRect().toJSON();
      for (let parent = control.parentElement; parent && parent !== document.body; parent = parent.parentElement) {
        const style = getComputedStyle(parent);
        if (style.overflowX === "visible" && style.overflowY === "visible") continue;
        const edge = parent.getBoundingClientRect();
        box.left = Math.max(box.left, edge.left);
        box.right = Math.min(box.right, edge.right);
        box.top = Math.max(box.top, edge.top);
        box.bottom = Math.min(box.bottom, edge.bottom);
      }
      if (box.right <= box.left || box.bottom <= box.top) continue;
      const meets = box.left < over.right && box.right > over.left && box.top < over.bottom && box.bottom > over.top;
      if (meets) found.push(`${control.tagName.toLowerCase()} "${(control.textContent || control.getAttribute("aria-label") || "").trim().slice(0, 30)}"`);
    }
    return found;
  }, overlay);
}

// Elements under each `card` whose box runs out of that card's box.
export function boxesOutsideCards(page, card) {
  return page.evaluate((selector) => {
    const found = [];
    for (const holder of document.querySelectorAll(selector)) {
      const edge = holder.getBoundingClientRect();
      for (const element of holder.querySelectorAll("*")) {
        const box = element.getBoundingClientRect();
        if (box.width === 0 || box.height === 0 || element.closest(".sr-only")) continue;
        if (box.left < edge.left - 0.5 || box.right > edge.right + 0.5 || box.top < edge.top - 0.5 || box.bottom > edge.bottom + 0.5)
          found.push(`${element.tagName.toLowerCase()} "${(element.textContent ?? "").trim().slice(0, 30)}": ${Math.round(box.right - edge.right)} px past the card's right edge`);
      }
    }
    return found;
  }, card);
}

// Texts under `root` cut with an ellipsis (or clipped) because their box is narrower than they are.
export function cutTexts(page, root) {
  return page.evaluate((selector) => {
    const found = [];
    for (const element of document.querySelectorAll(`${selector}, ${selector} *`)) {
      const ownText = [...element.childNodes].some((node) => node.nodeType === Node.TEXT_NODE && node.textContent.trim() !== "");
      if (!ownText || element.getBoundingClientRect().width === 0 || element.closest(".sr-only")) continue;
      if (element.scrollWidth > element.clientWidth + 1 && getComputedStyle(element).overflowX !== "visible")
        found.push(`"${element.textContent.trim().slice(0, 30)}" needs ${element.scrollWidth} px, has ${element.clientWidth}`);
    }
    return found;
  }, root);
}
