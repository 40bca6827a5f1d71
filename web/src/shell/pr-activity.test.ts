import { afterEach, describe, expect, it } from "vitest";
import { catalogs } from "../i18n/catalogs";
import { formattersFor } from "../i18n/formatters";
import { setLocale } from "../i18n/locale-store";
import { formatText } from "../i18n/text";
import { indicatorShown, indicatorText } from "../ui/sidebar-nav-item";
import { prActivityIndicator } from "./pr-activity";

afterEach(() => setLocale("ko"));

const t = (key: string, args?: Record<string, unknown>) => formatText("en", `common.message.${key}`, args);
const summary = (totalActive: number, awaitingMyVote: number) => ({ totalActive, awaitingMyVote, updatedAt: "" });
const at = Date.UTC(2026, 0, 2, 3, 4, 5);

interface Expected {
  shown: boolean;
  text?: string;
  variant?: string;
  label?: string;
  tooltip?: string;
}

describe("pull request activity indicator", () => {
  it.each<[string, { summary: ReturnType<typeof summary> | undefined; pending: boolean; error: boolean }, Expected]>([
    ["disabled or loading", { summary: undefined, pending: true, error: false }, { shown: false, label: `Pull Requests, ${t("checkingPrActivity")}` }],
    ["failed with nothing", { summary: undefined, pending: false, error: true }, { shown: false, label: `Pull Requests, ${t("failedToCheckPrActivity")}` }],
    ["150 active", { summary: summary(150, 0), pending: false, error: false }, { shown: true, text: "99+", variant: "default" }],
    ["0 active, 2 awaiting", { summary: summary(0, 2), pending: false, error: false }, { shown: true, text: "0", variant: "attention", label: `Pull Requests, ${t("0ActivePrsValueReviewsRequested", { p0: 2 })}` }],
    ["nothing at all", { summary: summary(0, 0), pending: false, error: false }, { shown: false, label: "Pull Requests", tooltip: t("noActivePrs") }],
  ])("%s", (_name, input, expected) => {
    setLocale("en");
    const indicator = prActivityIndicator({ ...input, lastCheckedAt: at });
    expect(indicatorShown(indicator)).toBe(expected.shown);
    if (expected.text) expect(indicatorText(indicator)).toBe(expected.text);
    if (expected.variant) expect(indicator.variant).toBe(expected.variant);
    if (expected.label) expect(indicator.accessibleLabel).toBe(expected.label);
    if (expected.tooltip) expect(indicator.tooltip).toBe(expected.tooltip);
  });

  it("keeps the old numbers, faded, with the time of the last answer after a failed refetch", () => {
    setLocale("en");
    const indicator = prActivityIndicator({ summary: summary(3, 1), pending: false, error: true, lastCheckedAt: at });
    const checked = catalogs.en["common.message.lastCheckedValue"].replace("{p0}", formattersFor("en").clock.format(at));
    expect(indicator).toMatchObject({ count: 3, stale: true, staleAt: at, attention: true });
    expect(indicator.tooltip).toBe(`${t("valueActivePrsValueReviewsRequested", { p0: 3, p1: 1 })}, ${checked}`);
  });
});

describe("indicator visibility", () => {
  it.each([
    [{ count: 0 }, false],
    [{ count: 0, showBadge: true }, true],
    [{ count: 5, showBadge: false }, false],
    [{ count: 5 }, true],
  ])("%j shown: %s", (fields, shown) => {
    expect(indicatorShown({ variant: "default", stale: false, attention: false, ...fields })).toBe(shown);
  });
});
