// The back end as the component tests see it: each command answered by a handler the test
// sets, every call recorded. A test file mocks the bridge module with `bridgeModule`:
//   vi.mock("../lib/bridge", async () => (await import("../test/fake-bridge")).bridgeModule);
import { QueryClient } from "@tanstack/react-query";
import { vi } from "vitest";
import { QUERY_DEFAULTS } from "../data/query-client";

export type Handler = (args: Record<string, unknown>) => unknown;

export const handlers = new Map<string, Handler>();

export const invoke = vi.fn(async (command: string, args: Record<string, unknown> = {}) => {
  const handler = handlers.get(command);
  if (!handler) throw new Error(`unexpected command ${command}`);
  return handler(args);
});

export const bridgeModule = {
  invoke: (command: string, args: Record<string, unknown>) => invoke(command, args),
  listen: async () => () => {},
};

// The arguments of every call of `command`, oldest first.
export const callsOf = (command: string) => invoke.mock.calls.filter(([name]) => name === command).map(([, args]) => args);

// Retries are the query client's own concern; in a test they would only add waiting.
export function testQueryClient() {
  return new QueryClient({ defaultOptions: { ...QUERY_DEFAULTS, queries: { ...QUERY_DEFAULTS.queries, retry: false } } });
}
