// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, expect, it, vi } from "vitest";
import { translate } from "../i18n/text";

const api = { getCacheStatus: vi.fn() };
vi.mock("../api/client", () => ({ ApiClient: api }));

const { CacheCard } = await import("./CacheCard");
const { createQueryClient } = await import("../data/query-client");
const { QueryKeys } = await import("../data/query-keys");

afterEach(cleanup);

const on = { enabled: true, stale: false, degraded: false };

it("pulses when the cache comes on, stops once the pulse has run, and pulses again after a change of state", async () => {
  api.getCacheStatus.mockResolvedValue(on);
  const client = createQueryClient();
  render(
    <QueryClientProvider client={client}>
      <CacheCard />
    </QueryClientProvider>,
  );
  const pulse = await screen.findByTestId("cache-pulse");

  fireEvent.animationEnd(pulse);
  expect(screen.queryByTestId("cache-pulse")).toBeNull();
  // A poll with the same answer is no change: nothing starts to move again.
  await act(() => client.refetchQueries({ queryKey: QueryKeys.cacheStatus }));
  expect(screen.queryByTestId("cache-pulse")).toBeNull();

  client.setQueryData(QueryKeys.cacheStatus, { ...on, degraded: true });
  await waitFor(() => expect(screen.getByText(translate("common.message.cacheIsUnavailableCacheUnavailableFetchingDirectlyFromTheServer"))).toBeTruthy());
  expect(screen.queryByTestId("cache-pulse")).toBeNull();
  client.setQueryData(QueryKeys.cacheStatus, on);
  expect(await screen.findByTestId("cache-pulse")).toBeTruthy();
});
