// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { catalogs } from "../i18n/catalogs";
import { formatText } from "../i18n/text";
import { setLocale } from "../i18n/locale-store";
import { BUILT_IN_PRESETS, type PresetInput } from "../data/comment-presets";
import { useWorkspaceStore } from "../stores/workspace-store";
import { testQueryClient } from "../test/fake-bridge";

const sent: PresetInput[][] = [];
let stored: PresetInput[] = [];
const listOf = (customs: PresetInput[]) => ({
  presets: [...customs.map((p) => ({ id: `custom:${p.alias}`, alias: `/${p.alias}`, name: p.name, body: p.body, builtIn: false })), ...BUILT_IN_PRESETS],
  persisted: true,
  canCustomize: true,
  maxCustomPresets: 20,
});
vi.mock("../lib/bridge", () => ({
  invoke: async (command: string, args: { presets?: PresetInput[] }) => {
    if (command === "get_comment_presets") return listOf(stored);
    if (command === "set_comment_presets") {
      sent.push(args.presets!);
      stored = args.presets!;
      return listOf(stored);
    }
    throw new Error(`unexpected command ${command}`);
  },
  listen: async () => () => {},
}));

const { CommentPresetManager } = await import("./CommentPresetManager");

const msg = (key: string, args?: Record<string, unknown>) => formatText("en", `common.message.${key}`, args);
const preset = (alias: string): PresetInput => ({ alias, name: `Name ${alias}`, body: `Body ${alias}` });

function show(customs: PresetInput[]) {
  stored = customs;
  const client = testQueryClient();
  render(
    <QueryClientProvider client={client}>
      <CommentPresetManager />
    </QueryClientProvider>,
  );
}

function fillEditor(values: PresetInput) {
  fireEvent.change(screen.getByLabelText(msg("alias")), { target: { value: values.alias } });
  fireEvent.change(screen.getByLabelText(msg("name")), { target: { value: values.name } });
  fireEvent.change(screen.getByLabelText(msg("body")), { target: { value: values.body } });
  fireEvent.click(screen.getByRole("button", { name: msg("save") }));
}

beforeEach(() => {
  setLocale("en");
  sent.length = 0;
  useWorkspaceStore.getState().reset();
  useWorkspaceStore.getState().beginHydration("a1");
});
afterEach(() => {
  cleanup();
  setLocale("ko");
});

describe("CommentPresetManager", () => {
  it.each<[string, () => void, PresetInput[]]>([
    ["moving the first preset down swaps it with the second", () => fireEvent.click(screen.getByRole("button", { name: msg("moveValueDown", { p0: "Name a" }) })), [preset("b"), preset("a"), preset("c")]],
    ["moving the last preset up", () => fireEvent.click(screen.getByRole("button", { name: msg("moveValueUp", { p0: "Name c" }) })), [preset("a"), preset("c"), preset("b")]],
    [
      "deleting asks first, then sends the rest",
      () => {
        fireEvent.click(screen.getByRole("button", { name: msg("deleteValue", { p0: "Name b" }) }));
        expect(screen.getByRole("alertdialog").textContent).toContain(msg("deleteValueVariant2", { p0: "Name b" }));
        fireEvent.click(screen.getByRole("button", { name: msg("delete") }));
      },
      [preset("a"), preset("c")],
    ],
    [
      "a new preset's alias is sent lower-cased and without its slash, after the others",
      () => {
        fireEvent.click(screen.getByRole("button", { name: msg("add") }));
        fillEditor({ alias: "/ShipIt", name: " Ship it ", body: "Ship it!" });
      },
      [preset("a"), preset("b"), preset("c"), { alias: "shipit", name: "Ship it", body: "Ship it!" }],
    ],
    [
      "an edit replaces the preset in its place",
      () => {
        fireEvent.click(screen.getByRole("button", { name: msg("editValue", { p0: "Name b" }) }));
        fillEditor({ alias: "b", name: "Better", body: "Body b" });
      },
      [preset("a"), { alias: "b", name: "Better", body: "Body b" }, preset("c")],
    ],
  ])("%s", async (_name, act, expected) => {
    show([preset("a"), preset("b"), preset("c")]);
    await screen.findByText("/c");
    act();
    await waitFor(() => expect(sent).toEqual([expected]));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  });

  it("refuses a built-in or taken alias in the editor and sends nothing", async () => {
    show([preset("a")]);
    await screen.findByText("/a");
    fireEvent.click(screen.getByRole("button", { name: msg("add") }));
    fillEditor({ alias: "/LGTM", name: "Mine", body: "x" });
    expect(await screen.findByText(msg("thisAliasIsReservedForABuiltInPreset"))).toBeTruthy();
    fillEditor({ alias: "A", name: "Mine", body: "x" });
    expect(await screen.findByText(msg("thisAliasIsAlreadyInUse"))).toBeTruthy();
    // The mark goes when the field is edited again.
    fireEvent.change(screen.getByLabelText(msg("alias")), { target: { value: "z" } });
    expect(screen.queryByText(msg("thisAliasIsAlreadyInUse"))).toBeNull();
    expect(sent).toEqual([]);
  });

  it("with 20 presets offers no Add, and the first cannot move up", async () => {
    show(Array.from({ length: 20 }, (_, i) => preset(`p${i}`)));
    await screen.findByText("/p19");
    expect((screen.getByRole("button", { name: msg("add") }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole("button", { name: msg("moveValueUp", { p0: "Name p0" }) }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.getByText(`${catalogs.en["common.message.customPresets"]}20/20)`)).toBeTruthy();
  });
});
