// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { catalogs } from "../i18n/catalogs";
import { setLocale } from "../i18n/locale-store";
import { fakeLayout } from "../test/fake-layout";
import { RepositoryPicker } from "./RepositoryPicker";

const COUNT = 5_000;
const ROW_PX = 28;
const VIEW_PX = 192;
const repositories = Array.from({ length: COUNT }, (_, index) => ({ id: `r${index + 1}`, name: `repository-${index + 1}`, isDisabled: index % 7 === 0 }));

beforeEach(() => {
  setLocale("en");
  fakeLayout(ROW_PX, VIEW_PX);
});

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
  setLocale("ko");
});

describe("a long repository picker", () => {
  it("holds only the options near its view, and the chosen last one is there once scrolled to", () => {
    const onChoose = vi.fn();
    render(
      <RepositoryPicker repositories={repositories} value={`r${COUNT}`} expanded onExpandedChange={() => {}} onChoose={onChoose} loading={false} error={null} onRetry={null} />,
    );
    const list = screen.getByRole("listbox", { name: catalogs.en["pr.create.repository"] });
    const options = () => within(list).getAllByRole("option");
    expect(options().length).toBeGreaterThan(3);
    expect(options().length).toBeLessThanOrEqual(40);
    expect(options()[0].getAttribute("aria-posinset")).toBe("1");
    expect(options()[0].getAttribute("aria-setsize")).toBe(String(COUNT));
    expect(options()[0].getAttribute("aria-disabled")).toBe("true");

    const view = list.parentElement!;
    view.scrollTop = COUNT * ROW_PX - VIEW_PX;
    act(() => void fireEvent.scroll(view));
    const last = within(list).getByRole("option", { name: `repository-${COUNT}` });
    expect(last.getAttribute("aria-posinset")).toBe(String(COUNT));
    expect(last.getAttribute("aria-selected")).toBe("true");
    expect(options().length).toBeLessThanOrEqual(40);
    fireEvent.click(within(list).getByRole("option", { name: `repository-${COUNT - 2}` }));
    expect(onChoose).toHaveBeenCalledWith(`r${COUNT - 2}`);
  });

  it("is chosen from the search field with the arrow keys and Enter, the pointed option kept in the page", () => {
    const onChoose = vi.fn();
    const onExpandedChange = vi.fn();
    render(
      <RepositoryPicker repositories={repositories} value="" expanded onExpandedChange={onExpandedChange} onChoose={onChoose} loading={false} error={null} onRetry={null} />,
    );
    const field = screen.getByRole("combobox", { name: catalogs.en["pr.create.repository"] });
    const list = screen.getByRole("listbox", { name: catalogs.en["pr.create.repository"] });
    const pointed = () => document.getElementById(field.getAttribute("aria-activedescendant") ?? "");
    expect(field.hasAttribute("aria-activedescendant")).toBe(false);

    // Up from nothing points at the last option, far outside the first window.
    fireEvent.keyDown(field, { key: "ArrowUp" });
    expect(pointed()?.textContent).toBe(`repository-${COUNT}`);
    expect(within(list).getAllByRole("option").length).toBeLessThanOrEqual(41);
    fireEvent.keyDown(field, { key: "ArrowDown" });
    expect(pointed()?.textContent).toBe(`repository-${COUNT}`);
    // One above is disabled (every seventh is), two above is not.
    fireEvent.keyDown(field, { key: "ArrowUp" });
    fireEvent.keyDown(field, { key: "ArrowUp" });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(onChoose).toHaveBeenCalledWith(`r${COUNT - 2}`);
    expect(onExpandedChange).toHaveBeenLastCalledWith(false);

    // A disabled option is pointed at but not chosen; typing starts the pointing over.
    onChoose.mockClear();
    fireEvent.change(field, { target: { value: "repository-1" } });
    expect(field.hasAttribute("aria-activedescendant")).toBe(false);
    fireEvent.keyDown(field, { key: "ArrowDown" });
    expect(pointed()?.getAttribute("aria-disabled")).toBe("true");
    fireEvent.keyDown(field, { key: "Enter" });
    expect(onChoose).not.toHaveBeenCalled();
  });
});
