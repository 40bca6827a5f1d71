// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

const invoke = vi.fn<(command: string, args: Record<string, unknown>) => Promise<null>>(async () => null);
vi.mock("../lib/bridge", () => ({
  invoke: (command: string, args: Record<string, unknown>) => invoke(command, args),
  listen: async () => () => {},
}));

const { WorkItemHtml, cleanWorkItemHtml } = await import("./WorkItemHtml");

afterEach(() => {
  cleanup();
  invoke.mockClear();
  vi.restoreAllMocks();
});

describe("work item HTML in the page", () => {
  it("cleans again what a faulty back end let through", () => {
    const dirty =
      '<p onclick="x()">a</p><img src=x onerror="y()"><script>z()</script><svg><a href="https://e.example/">s</a></svg>' +
      '<a href="javascript:alert(1)">j</a><a href="data:text/html,x">d</a><iframe src="https://e.example/"></iframe>' +
      '<a href="https://ok.example/x" rel="noopener noreferrer">ok</a>';
    const clean = cleanWorkItemHtml(dirty);
    expect(clean).not.toMatch(/onclick|onerror|<img|<script|<svg|<iframe|javascript:|data:/i);
    expect(clean).toContain('href="https://ok.example/x"');
  });

  it("routes a confirmed link to the back end and never navigates", () => {
    const confirm = vi.spyOn(window, "confirm").mockReturnValueOnce(false).mockReturnValueOnce(true);
    render(<WorkItemHtml html={'<p><a href="https://docs.example.com/a b"><strong>guide</strong></a> <a>bare</a></p>'} />);
    const first = new MouseEvent("click", { bubbles: true, cancelable: true });
    screen.getByText("guide").dispatchEvent(first);
    expect(first.defaultPrevented).toBe(true);
    expect(invoke).not.toHaveBeenCalled();

    fireEvent.click(screen.getByText("guide"));
    expect(invoke).toHaveBeenCalledTimes(1);
    expect(invoke).toHaveBeenCalledWith("open_confirmed_work_item_link", { url: "https://docs.example.com/a b" });

    fireEvent.click(screen.getByText("bare"));
    expect(confirm).toHaveBeenCalledTimes(2);
    expect(invoke).toHaveBeenCalledTimes(1);
  });
});
