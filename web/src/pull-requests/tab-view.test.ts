import type { UseQueryResult } from "@tanstack/react-query";
import { describe, expect, it } from "vitest";
import type { PrListItemDto } from "../api/types";
import { tabView } from "./tab-view";

const list = [{ id: 7 }] as unknown as PrListItemDto[];
const offline = { code: "NETWORK_OFFLINE", message: "offline", retryable: true, hint: null };
const denied = { code: "ADO_UNAUTHORIZED", message: "no", retryable: false, hint: null };

function query(data: PrListItemDto[] | undefined, error: unknown = null): UseQueryResult<PrListItemDto[]> {
  return { data, error, isError: error !== null, isPending: data === undefined && error === null, dataUpdatedAt: 5_000 } as UseQueryResult<PrListItemDto[]>;
}

describe("a tab's outdated mark", () => {
  it.each([
    ["a fresh answer", query(list), undefined, false, null],
    ["the stored copy answered offline", query(list), { outdated: true, freshAt: 1_000 }, true, null],
    ["a transient failure with a list kept", query(list, offline), undefined, true, null],
    ["a refusal, even over the stored copy", query(list, denied), { outdated: true, freshAt: 1_000 }, false, "no"],
    ["nothing to show yet", query(undefined), { outdated: true, freshAt: null }, false, null],
  ])("%s", (_, answer, mark, stale, errorText) => {
    const view = tabView(answer, false, mark);
    expect(view.stale).toBe(stale);
    expect(view.errorText).toBe(errorText);
  });

  it("dates an outdated list by its last fresh answer", () => {
    expect(tabView(query(list), false, { outdated: true, freshAt: 1_000 }).staleSince).toBe(1_000);
    expect(tabView(query(list, offline), false).staleSince).toBe(5_000);
  });
});
