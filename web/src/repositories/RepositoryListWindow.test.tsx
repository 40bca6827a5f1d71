// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { catalogs } from "../i18n/catalogs";
import { setLocale } from "../i18n/locale-store";
import { INITIAL_NAVIGATION, useNavigationStore } from "../stores/navigation-store";
import { fakeLayout } from "../test/fake-layout";
import { RepositoryList } from "./RepositoryList";
import type { RepositoriesModel } from "./repositories-model";

const COUNT = 5_000;
const PINNED = 3;
const rows = Array.from({ length: COUNT }, (_, index) => ({ id: `r${index + 1}`, name: `repository-${index + 1}` }));

function model(selectedRepoId: string | null): RepositoriesModel {
  return {
    pins: { query: { data: { repositoryIds: [], persisted: true } }, mutation: { isPending: false, mutate: () => {} } },
    ui: { selectedRepoId, select: () => {} },
    ids: rows.slice(0, PINNED).map((row) => row.id),
    visible: rows,
  } as unknown as RepositoriesModel;
}

const ROW_PX = 30;

function show(selectedRepoId: string | null = null) {
  render(
    <div data-testid="scroller" style={{ overflowY: "auto", height: 600 }}>
      <RepositoryList model={model(selectedRepoId)} />
    </div>,
  );
  return screen.getByTestId("scroller");
}

const list = () => screen.getByRole("list", { name: catalogs.en["repository.title"] });
// Every row in the page, the hidden captions too.
const items = () => [...list().querySelectorAll("li")];
const position = (element: Element | null) => element?.closest("li")?.getAttribute("aria-posinset");

// What the browser does for Tab: the next control takes the focus and is scrolled into the view.
function tab(scroller: HTMLElement) {
  const buttons = within(list()).getAllByRole("button");
  const next = buttons[buttons.indexOf(document.activeElement as HTMLElement) + 1];
  act(() => next.focus());
  const row = next.closest("li")!;
  const top = Number(/translateY\((\d+)px\)/.exec(row.style.transform)?.[1]);
  if (top + ROW_PX > scroller.scrollTop + 600) {
    scroller.scrollTop = top + ROW_PX - 600;
    act(() => void fireEvent.scroll(scroller));
  }
}

beforeEach(() => {
  setLocale("en");
  useNavigationStore.setState({ ...INITIAL_NAVIGATION, view: "repositories" });
  fakeLayout(ROW_PX, 600);
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  setLocale("ko");
});

describe("a long repository list", () => {
  it("holds only the rows near the view, each with its place among the repositories", () => {
    show();
    const shown = items();
    expect(shown.length).toBeGreaterThan(10);
    expect(shown.length).toBeLessThanOrEqual(60);
    // The pinned caption is a row of the page but no item of the list.
    expect(shown[0].getAttribute("aria-hidden")).toBe("true");
    expect(shown[0].hasAttribute("aria-posinset")).toBe(false);
    const first = within(list()).getByRole("button", { name: "repository-1" });
    expect(first.closest("li")?.getAttribute("aria-posinset")).toBe("1");
    expect(first.closest("li")?.getAttribute("aria-setsize")).toBe(String(COUNT));
    expect(within(list()).getByRole("button", { name: catalogs.en["repository.unpin"].replace("{name}", "repository-1") }).getAttribute("aria-pressed")).toBe("true");
  });

  it("reaches the last repository by Tab, the focus staying on each row it moves to", () => {
    const scroller = show(`r${COUNT}`);
    // Scrolled near the end, then Tab to the last row's pin.
    scroller.scrollTop = (COUNT - 20) * ROW_PX;
    act(() => void fireEvent.scroll(scroller));
    const start = within(list()).getAllByRole("button")[0];
    act(() => start.focus());
    const startAt = Number(position(start));
    expect(startAt).toBeGreaterThan(COUNT - 40);
    let steps = 0;
    while (position(document.activeElement) !== String(COUNT) || document.activeElement?.getAttribute("aria-pressed") === null) {
      const before = document.activeElement;
      tab(scroller);
      expect(document.activeElement).not.toBe(before);
      expect(document.activeElement?.isConnected).toBe(true);
      expect(Number(position(document.activeElement))).toBeGreaterThanOrEqual(startAt);
      steps += 1;
      expect(steps).toBeLessThan(200);
    }
    const last = within(list()).getByRole("button", { name: `repository-${COUNT}` });
    expect(last.getAttribute("aria-current")).toBe("page");
    expect(items().length).toBeLessThanOrEqual(60);
  });

  it("keeps the focused row in the page when the view scrolls far from it, until the focus leaves", async () => {
    const scroller = show();
    const first = within(list()).getByRole("button", { name: "repository-2" });
    act(() => first.focus());
    scroller.scrollTop = (COUNT - 20) * ROW_PX;
    act(() => void fireEvent.scroll(scroller));
    expect(document.activeElement).toBe(first);
    expect(first.isConnected).toBe(true);
    expect(items().length).toBeLessThanOrEqual(61);

    // Once the focus is elsewhere the row goes with the rest of the window.
    const outside = document.createElement("button");
    document.body.append(outside);
    await act(async () => outside.focus());
    expect(within(list()).queryByRole("button", { name: "repository-2" })).toBeNull();
    outside.remove();
  });
});
