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
});
