import { afterEach, describe, expect, it, vi } from "vitest";
import { toCommandError } from "../api/command-error";
import { createQueryClient } from "./query-client";

afterEach(() => vi.useRealTimers());

async function attemptsUntilFailure(failure: unknown) {
  vi.useFakeTimers();
  const client = createQueryClient();
  let attempts = 0;
  const outcome = client
    .fetchQuery({
      queryKey: ["probe"],
      queryFn: async () => {
        attempts += 1;
        throw failure;
      },
    })
    .catch((error: unknown) => error);
  const seen: number[] = [];
  await vi.advanceTimersByTimeAsync(0);
  seen.push(attempts);
  await vi.advanceTimersByTimeAsync(999);
  seen.push(attempts);
  await vi.advanceTimersByTimeAsync(1);
  seen.push(attempts);
  await vi.advanceTimersByTimeAsync(2000);
  seen.push(attempts);
  await vi.advanceTimersByTimeAsync(60_000);
  seen.push(attempts);
  return { seen, error: await outcome };
}

describe("query retries", () => {
  it("asks a final failure once", async () => {
    const failure = toCommandError({ code: "ADO_FORBIDDEN", message: "no", retryable: false, hint: null });
    const { seen, error } = await attemptsUntilFailure(failure);
    expect(seen).toEqual([1, 1, 1, 1, 1]);
    expect(error).toBe(failure);
  });

  it.each([
    ["a retryable record", toCommandError({ code: "NETWORK_OFFLINE", message: "off", retryable: true, hint: null })],
    ["a plain exception", new Error("Scope changed")],
  ])("asks %s three times, one and then two seconds apart", async (_name, failure) => {
    const { seen } = await attemptsUntilFailure(failure);
    expect(seen).toEqual([1, 1, 2, 3, 3]);
  });

  it("never retries a mutation", async () => {
    const client = createQueryClient();
    const mutationFn = vi.fn(async () => {
      throw toCommandError({ code: "NETWORK_OFFLINE", message: "off", retryable: true, hint: null });
    });
    await expect(client.getMutationCache().build(client, { mutationFn }).execute(undefined)).rejects.toMatchObject({ code: "NETWORK_OFFLINE" });
    expect(mutationFn).toHaveBeenCalledTimes(1);
  });
});
