import { describe, expect, it, vi } from "vitest";
import { createBridge, EventStreamParser, windowLabel, type GtkBridge } from "./bridge";

const TOKEN = "tOk3n_-A";

function jsonResponse(body: unknown, status = 200): Response {
  return new Response(JSON.stringify(body), { status, headers: { "Content-Type": "application/json" } });
}

// A response body the test writes into chunk by chunk, as a live event stream arrives.
function streamResponse() {
  let controller!: ReadableStreamDefaultController<Uint8Array>;
  const body = new ReadableStream<Uint8Array>({ start: (c) => void (controller = c) });
  const encoder = new TextEncoder();
  return {
    response: new Response(body, { status: 200, headers: { "Content-Type": "text/event-stream" } }),
    write: (text: string) => controller.enqueue(encoder.encode(text)),
    end: () => controller.close(),
  };
}

function loopback(search: string, fetch: typeof globalThis.fetch, hash = `#token=${TOKEN}`) {
  return createBridge({ location: { search, hash }, fetch, delay: () => new Promise(() => {}) });
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("window label", () => {
  it.each([
    ["", "main"],
    ["?view=tray", "tray-popover"],
    ["?x=1&view=tray", "tray-popover"],
    ["?view=main", "main"],
    ["?view=TRAY", "main"],
  ])("%s gives %s", (search, label) => {
    expect(windowLabel(search)).toBe(label);
  });
});

describe("loopback invoke", () => {
  it("posts the command with the bearer token and the window label", async () => {
    const fetch = vi.fn(async () => jsonResponse({ ok: { name: "Brinkel" } }));
    const bridge = loopback("?view=tray", fetch);

    await expect(bridge.invoke("app_info")).resolves.toEqual({ name: "Brinkel" });

    expect(fetch).toHaveBeenCalledTimes(1);
    const [url, init] = fetch.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toBe("/ipc");
    expect(init.method).toBe("POST");
    expect((init.headers as Record<string, string>).Authorization).toBe(`Bearer ${TOKEN}`);
    expect(JSON.parse(init.body as string)).toEqual({ cmd: "app_info", args: {}, window: "tray-popover" });
  });

  it("sends the argument record as given", async () => {
    const fetch = vi.fn(async () => jsonResponse({ ok: null }));
    await loopback("", fetch).invoke("logout", { org: null });
    const init = (fetch.mock.calls[0] as unknown as [string, RequestInit])[1];
    expect(JSON.parse(init.body as string)).toEqual({ cmd: "logout", args: { org: null }, window: "main" });
  });

  it.each([
    ["a payload", { ok: [1, 2] }, { resolves: [1, 2] }],
    ["a null payload", { ok: null }, { resolves: null }],
    ["a command error", { err: { code: "ADO_FORBIDDEN", message: "no", retryable: false } }, { rejects: { code: "ADO_FORBIDDEN", message: "no", retryable: false } }],
    ["a rejection text", { err: "Command open_external not allowed by ACL" }, { rejects: "Command open_external not allowed by ACL" }],
  ])("maps %s", async (_name, answer, expected) => {
    const bridge = loopback("", vi.fn(async () => jsonResponse(answer)));
    const call = bridge.invoke("x");
    if ("resolves" in expected) await expect(call).resolves.toEqual(expected.resolves);
    else await expect(call).rejects.toEqual(expected.rejects);
  });

  it.each([
    ["a refused token", jsonResponse("", 401), /HTTP 401/],
    ["an answer without ok or err", jsonResponse({ result: 1 }), /neither ok nor err/],
  ])("rejects %s with an Error", async (_name, response, text) => {
    await expect(loopback("", vi.fn(async () => response)).invoke("x")).rejects.toThrow(text);
  });

  it("refuses to call without a token in the fragment", async () => {
    const fetch = vi.fn();
    await expect(loopback("", fetch, "").invoke("app_info")).rejects.toThrow(/no token/);
    expect(fetch).not.toHaveBeenCalled();
  });
});

describe("event stream parser", () => {
  it("splits events across arbitrary chunk borders", () => {
    const text = 'event: pr-count-changed\r\ndata: 3\r\n\r\n: keep-alive\n\nevent: open-pull-request\ndata: {"prId":\ndata: 7}\n\n';
    for (const size of [1, 2, 5, text.length]) {
      const parser = new EventStreamParser();
      const events = [];
      for (let i = 0; i < text.length; i += size) events.push(...parser.push(text.slice(i, i + size)));
      expect(events, `chunks of ${size}`).toEqual([
        { event: "pr-count-changed", data: "3" },
        { event: "open-pull-request", data: '{"prId":\n7}' },
      ]);
    }
  });

  it("names an event without an event field message and keeps data without a space", () => {
    expect(new EventStreamParser().push("data:{}\n\nevent: lone\n\n")).toEqual([{ event: "message", data: "{}" }]);
  });
});

describe("loopback listen", () => {
  it("opens one authorised stream for the window and hands each listener its events", async () => {
    const stream = streamResponse();
    const fetch = vi.fn(async () => stream.response);
    const bridge = loopback("?view=tray", fetch);
    const counts: unknown[] = [];
    const opened: unknown[] = [];

    await bridge.listen("pr-count-changed", (payload) => counts.push(payload));
    await bridge.listen("open-pull-request", (payload) => opened.push(payload));
    stream.write("event: pr-count-changed\ndata: 4\n\nevent: open-pull-request\nda");
    stream.write('ta: {"prId": 7}\n\nevent: update-progress\ndata: {}\n\n');
    await flush();

    expect(fetch).toHaveBeenCalledTimes(1);
    const [url, init] = fetch.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toBe("/events?window=tray-popover");
    expect((init.headers as Record<string, string>).Authorization).toBe(`Bearer ${TOKEN}`);
    expect(counts).toEqual([4]);
    expect(opened).toEqual([{ prId: 7 }]);
  });

  it("stops delivering after unsubscribe and closes the stream with the last listener", async () => {
    const stream = streamResponse();
    let signal: AbortSignal | undefined;
    const fetch = vi.fn(async (_url: unknown, init?: RequestInit) => {
      signal = init?.signal ?? undefined;
      return stream.response;
    });
    const bridge = loopback("", fetch as unknown as typeof globalThis.fetch);
    const first: unknown[] = [];
    const second: unknown[] = [];
    const stopFirst = await bridge.listen("e", (p) => first.push(p));
    const stopSecond = await bridge.listen("e", (p) => second.push(p));

    stopFirst();
    stream.write("event: e\ndata: 1\n\n");
    await flush();
    expect(first).toEqual([]);
    expect(second).toEqual([1]);
    expect(signal?.aborted).toBe(false);

    stopSecond();
    expect(signal?.aborted).toBe(true);
  });

  it("rejects when the stream is refused", async () => {
    const bridge = loopback("", vi.fn(async () => new Response("", { status: 401 })));
    await expect(bridge.listen("e", () => {})).rejects.toThrow(/HTTP 401/);
  });
});

describe("GTK bridge", () => {
  it("passes the arguments as JSON text and the outcome unchanged", async () => {
    const gtk: GtkBridge = {
      invoke: vi.fn(async (cmd: string) => {
        if (cmd === "bad") throw { code: "UPDATE_BUSY", message: "busy", retryable: true };
        return { cmd };
      }),
      listen: vi.fn(() => () => {}),
    };
    const fetch = vi.fn();
    const bridge = createBridge({ location: { search: "?view=tray", hash: `#token=${TOKEN}` }, fetch, gtk });

    await expect(bridge.invoke("app_info")).resolves.toEqual({ cmd: "app_info" });
    await expect(bridge.invoke("bad", { a: 1 })).rejects.toEqual({ code: "UPDATE_BUSY", message: "busy", retryable: true });
    expect(gtk.invoke).toHaveBeenNthCalledWith(1, "app_info", "{}");
    expect(gtk.invoke).toHaveBeenNthCalledWith(2, "bad", '{"a":1}');
    expect(fetch).not.toHaveBeenCalled();
  });

  it("resolves listen with the shell's unsubscribe, sync or async", async () => {
    const stop = vi.fn();
    for (const answer of [stop, Promise.resolve(stop)]) {
      const handler = () => {};
      const gtk: GtkBridge = { invoke: vi.fn(), listen: vi.fn(() => answer) };
      const unsubscribe = await createBridge({ location: { search: "", hash: "" }, fetch: vi.fn(), gtk }).listen("e", handler);
      expect(gtk.listen).toHaveBeenCalledWith("e", handler);
      unsubscribe();
    }
    expect(stop).toHaveBeenCalledTimes(2);
  });
});
