// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeLayout } from "../test/fake-layout";
import { PipelineGrid } from "./PipelineGrid";

const COUNT = 5_000;
const ROW_PX = 190;
const VIEW_PX = 800;
// Three cards of at least 300 px and their gaps fit in 1,000 px.
const COLUMNS = 3;
const pipelines = Array.from({ length: COUNT }, (_, index) => ({ id: index + 1, name: `pipeline-${index + 1}` }));

function show() {
  render(
    <div data-testid="view" className="overflow-auto">
      <PipelineGrid
        items={pipelines}
        itemKey={(pipeline) => pipeline.id}
        renderItem={(pipeline) => (
          <article key={pipeline.id} data-testid="pipeline-card" aria-label={pipeline.name}>
            <button type="button">{`${pipeline.name} details`}</button>
          </article>
        )}
      />
    </div>,
  );
  return screen.getByTestId("view");
}

const cards = () => screen.getAllByTestId("pipeline-card");

beforeEach(() => fakeLayout(ROW_PX, VIEW_PX, 1_000));
afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("a long pipeline grid", () => {
  it("holds only the rows of cards near the view, in as many columns as fit", () => {
    show();
    expect(cards().length).toBeGreaterThanOrEqual(COLUMNS * 4);
    expect(cards().length).toBeLessThanOrEqual(COLUMNS * 12);
    const firstRow = cards()[0].parentElement!;
    expect(within(firstRow).getAllByTestId("pipeline-card").map((card) => card.getAttribute("aria-label"))).toEqual(["pipeline-1", "pipeline-2", "pipeline-3"]);
  });

  it("reaches the last card by Tab, the focus staying on each card it moves to", () => {
    const view = show();
    view.scrollTop = (COUNT / COLUMNS - 8) * (ROW_PX + 12);
    act(() => void fireEvent.scroll(view));
    act(() => within(cards()[0]).getByRole("button").focus());
    let steps = 0;
    while (document.activeElement?.textContent !== `pipeline-${COUNT} details`) {
      const buttons = screen.getAllByRole("button");
      const next = buttons[buttons.indexOf(document.activeElement as HTMLElement) + 1];
      act(() => next.focus());
      // The browser scrolls the focused card's row into the view.
      const row = next.closest("[data-index]") as HTMLElement;
      const bottom = Number(/translateY\((\d+)px\)/.exec(row.style.transform)?.[1]) + ROW_PX;
      if (bottom > view.scrollTop + VIEW_PX) {
        view.scrollTop = bottom - VIEW_PX;
        act(() => void fireEvent.scroll(view));
      }
      expect(document.activeElement).toBe(next);
      steps += 1;
      expect(steps).toBeLessThan(100);
    }
    expect(cards().length).toBeLessThanOrEqual(COLUMNS * 12);
  });
});
