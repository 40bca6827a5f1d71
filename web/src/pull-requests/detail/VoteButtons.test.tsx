// @vitest-environment jsdom
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { setLocale } from "../../i18n/locale-store";
import { VoteButtons } from "./VoteButtons";

afterEach(() => {
  cleanup();
  setLocale("ko");
});

describe("vote buttons", () => {
  it.each([
    ["en", 10, "Approved", "Approve with suggestions"],
    ["ko", 10, "승인함", "제안과 함께 승인"],
    ["en", -10, "Rejected", "Approve"],
    ["ko", 5, "제안과 함께 승인함", "승인"],
    ["en", -5, "Waiting for author", "Reject"],
  ] as const)("%s: the current vote %d reads as cast", (locale, vote, cast, other) => {
    setLocale(locale);
    render(<VoteButtons currentVote={vote} onVote={() => {}} pending={false} pendingVote={null} />);
    expect(screen.getByRole("button", { name: cast }).getAttribute("aria-pressed")).toBe("true");
    expect(screen.getByRole("button", { name: other }).getAttribute("aria-pressed")).toBe("false");
    expect(screen.queryByText(/completed|완료/)).toBeNull();
  });
});
