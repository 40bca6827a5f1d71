import { onTestFinished, vi } from "vitest";

// jsdom lays nothing out: every view is `viewPx` high, every windowed row `rowPx`, scroll
// positions are kept, and an element moves up by what the views around it have scrolled.
// The page's style sheet is not loaded either: its one scrolling class is given here.
export function fakeLayout(rowPx: number, viewPx: number, widthPx = 300) {
  const scrolled = new WeakMap<Element, number>();
  const sheet = document.createElement("style");
  sheet.textContent = ".overflow-auto { overflow-x: auto; overflow-y: auto; }";
  document.head.append(sheet);
  onTestFinished(() => sheet.remove());
  vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(viewPx);
  vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(widthPx);
  vi.spyOn(HTMLElement.prototype, "offsetHeight", "get").mockImplementation(function (this: HTMLElement) {
    return this.hasAttribute("data-index") ? rowPx : viewPx;
  });
  vi.spyOn(Element.prototype, "scrollTop", "get").mockImplementation(function (this: Element) {
    return scrolled.get(this) ?? 0;
  });
  vi.spyOn(Element.prototype, "scrollTop", "set").mockImplementation(function (this: Element, value: number) {
    scrolled.set(this, value);
  });
  vi.spyOn(Element.prototype, "getBoundingClientRect").mockImplementation(function (this: Element) {
    let top = 0;
    for (let node = this.parentElement; node !== null; node = node.parentElement) top -= scrolled.get(node) ?? 0;
    return { x: 0, y: top, top, left: 0, right: widthPx, bottom: top + viewPx, width: widthPx, height: viewPx, toJSON: () => ({}) } as DOMRect;
  });
}
