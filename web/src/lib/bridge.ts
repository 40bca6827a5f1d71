// The page's only way to the back end. Two shells carry it:
//
// GTK shell: before any page script runs, a user script installs
//
//   window.__BRINKEL_BRIDGE__ = {
//     invoke(cmd: string, argsJson: string): Promise<unknown>
//       // argsJson is JSON.stringify of the argument record. Resolves with the command's
//       // payload as a parsed value; rejects with the error value as the back end wrote it
//       // (a CommandError object, or the plain text of an argument, ACL or unknown-command
//       // rejection).
//     listen(name: string, cb: (payload: unknown) => void): (() => void) | Promise<() => void>
//       // cb receives each event's payload as a parsed value; the returned function
//       // unsubscribes.
//   }
//
//   The shell knows which window the call comes from (the web view the script runs in), so
//   no label is passed.
//
// Loopback shell: the page is served over http://127.0.0.1 with `#token=TOKEN` in its address.
//   POST /ipc, `Authorization: Bearer TOKEN`, body {"cmd", "args", "window"}
//     → 200 {"ok": PAYLOAD} or {"err": ERROR}
//   GET /events?window=LABEL with the same header → text/event-stream of `event: NAME` and
//     `data: JSON`. EventSource cannot send headers, so the stream is read through fetch.

export type EventHandler = (payload: unknown) => void;
export type Unsubscribe = () => void;

export interface Bridge {
  invoke<T = unknown>(cmd: string, args?: Record<string, unknown>): Promise<T>;
  listen(event: string, handler: EventHandler): Promise<Unsubscribe>;
}

export interface GtkBridge {
  invoke(cmd: string, argsJson: string): Promise<unknown>;
  listen(name: string, cb: EventHandler): Unsubscribe | Promise<Unsubscribe>;
}

export interface BridgeEnvironment {
  location: { search: string; hash: string };
  fetch: typeof fetch;
  gtk?: GtkBridge;
  // Waits before the event stream is opened again after it dropped.
  delay?: (ms: number) => Promise<void>;
}

export type WindowLabel = "main" | "tray-popover";

const RECONNECT_DELAY_MS = 1000;

export function windowLabel(search: string): WindowLabel {
  return new URLSearchParams(search).get("view") === "tray" ? "tray-popover" : "main";
}

export function tokenFromFragment(hash: string): string | null {
  const token = new URLSearchParams(hash.startsWith("#") ? hash.slice(1) : hash).get("token");
  return token ? token : null;
}

export function createBridge(env: BridgeEnvironment): Bridge {
  return env.gtk ? gtkBridge(env.gtk) : loopbackBridge(env);
}

function gtkBridge(gtk: GtkBridge): Bridge {
  return {
    invoke: <T>(cmd: string, args: Record<string, unknown> = {}) =>
      gtk.invoke(cmd, JSON.stringify(args)) as Promise<T>,
    listen: async (event, handler) => gtk.listen(event, handler),
  };
}

function loopbackBridge(env: BridgeEnvironment): Bridge {
  const label = windowLabel(env.location.search);
  // Read once: later changes of the fragment by the page must not lose the token.
  const token = tokenFromFragment(env.location.hash);
  const delay = env.delay ?? ((ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms)));
  const headers = (extra: Record<string, string> = {}) => ({ Authorization: `Bearer ${token ?? ""}`, ...extra });
  const events = new EventStream(env.fetch, `/events?window=${encodeURIComponent(label)}`, headers, delay);

  return {
    async invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
      if (token === null) throw new Error("No back-end bridge: the page address carries no token");
      const response = await env.fetch("/ipc", {
        method: "POST",
        headers: headers({ "Content-Type": "application/json" }),
        body: JSON.stringify({ cmd, args, window: label }),
      });
      if (!response.ok) throw new Error(`The back end answered HTTP ${response.status}`);
      const answer: unknown = await response.json();
      if (answer !== null && typeof answer === "object") {
        if ("ok" in answer) return answer.ok as T;
        if ("err" in answer) throw answer.err;
      }
      throw new Error("The back end's answer has neither ok nor err");
    },
    async listen(event, handler) {
      if (token === null) throw new Error("No back-end bridge: the page address carries no token");
      return events.subscribe(event, handler);
    },
  };
}

export interface ServerSentEvent {
  event: string;
  data: string;
}

// Splits a text/event-stream into events as chunks arrive; a chunk may end anywhere,
// even inside a line.
export class EventStreamParser {
  private buffer = "";
  private eventName = "";
  private dataLines: string[] = [];

  push(chunk: string): ServerSentEvent[] {
    this.buffer += chunk;
    const out: ServerSentEvent[] = [];
    for (;;) {
      const end = this.buffer.search(/\r\n|\r|\n/);
      // A lone "\r" at the end may be the first half of "\r\n".
      if (end < 0 || (end === this.buffer.length - 1 && this.buffer[end] === "\r")) break;
      const line = this.buffer.slice(0, end);
      this.buffer = this.buffer.slice(end + (this.buffer.startsWith("\r\n", end) ? 2 : 1));
      const event = this.line(line);
      if (event) out.push(event);
    }
    return out;
  }

  private line(line: string): ServerSentEvent | null {
    if (line === "") {
      const event = this.dataLines.length > 0 ? { event: this.eventName || "message", data: this.dataLines.join("\n") } : null;
      this.eventName = "";
      this.dataLines = [];
      return event;
    }
    if (line.startsWith(":")) return null;
    const colon = line.indexOf(":");
    const field = colon < 0 ? line : line.slice(0, colon);
    let value = colon < 0 ? "" : line.slice(colon + 1);
    if (value.startsWith(" ")) value = value.slice(1);
    if (field === "event") this.eventName = value;
    else if (field === "data") this.dataLines.push(value);
    return null;
  }
}

// One stream per page, opened with the first listener and closed after the last one leaves.
class EventStream {
  private readonly handlers = new Map<string, Set<EventHandler>>();
  private controller: AbortController | null = null;
  private opened: Promise<void> | null = null;

  constructor(
    private readonly fetcher: typeof fetch,
    private readonly url: string,
    private readonly headers: () => Record<string, string>,
    private readonly delay: (ms: number) => Promise<void>,
  ) {}

  async subscribe(event: string, handler: EventHandler): Promise<Unsubscribe> {
    let set = this.handlers.get(event);
    if (!set) this.handlers.set(event, (set = new Set()));
    set.add(handler);
    const unsubscribe = () => this.remove(event, handler);
    try {
      await (this.opened ??= this.open());
    } catch (error) {
      unsubscribe();
      throw error;
    }
    return unsubscribe;
  }

  private remove(event: string, handler: EventHandler) {
    const set = this.handlers.get(event);
    if (!set?.delete(handler)) return;
    if (set.size === 0) this.handlers.delete(event);
    if (this.handlers.size === 0) {
      this.controller?.abort();
      this.controller = null;
      this.opened = null;
    }
  }

  private async open(): Promise<void> {
    const controller = new AbortController();
    this.controller = controller;
    let response: Response;
    try {
      response = await this.fetcher(this.url, { headers: this.headers(), signal: controller.signal });
    } catch (error) {
      this.opened = null;
      throw error;
    }
    if (!response.ok || !response.body) {
      this.opened = null;
      throw new Error(`The event stream answered HTTP ${response.status}`);
    }
    void this.read(response.body, controller);
  }

  private async read(body: ReadableStream<Uint8Array>, controller: AbortController) {
    const parser = new EventStreamParser();
    const decoder = new TextDecoder();
    const reader = body.getReader();
    try {
      for (;;) {
        const { done, value } = await reader.read();
        if (done) break;
        for (const event of parser.push(decoder.decode(value, { stream: true }))) this.dispatch(event);
      }
    } catch {
      // A dropped connection is handled like the end of the stream.
    }
    if (controller.signal.aborted) return;
    // The back end went away or restarted: keep the listeners and open the stream again.
    this.opened = null;
    while (this.handlers.size > 0 && this.opened === null) {
      await this.delay(RECONNECT_DELAY_MS);
      if (this.handlers.size === 0 || this.opened !== null) return;
      try {
        await (this.opened = this.open());
      } catch {
        this.opened = null;
      }
    }
  }

  private dispatch(event: ServerSentEvent) {
    const set = this.handlers.get(event.event);
    if (!set) return;
    let payload: unknown;
    try {
      payload = JSON.parse(event.data);
    } catch {
      return;
    }
    for (const handler of [...set]) handler(payload);
  }
}

declare global {
  interface Window {
    __BRINKEL_BRIDGE__?: GtkBridge;
  }
}

let pageBridge: Bridge | null = null;

function bridge(): Bridge {
  return (pageBridge ??= createBridge({
    location: window.location,
    fetch: window.fetch.bind(window),
    gtk: window.__BRINKEL_BRIDGE__,
  }));
}

export function invoke<T = unknown>(cmd: string, args?: Record<string, unknown>): Promise<T> {
  return bridge().invoke<T>(cmd, args);
}

export function listen(event: string, handler: EventHandler): Promise<Unsubscribe> {
  return bridge().listen(event, handler);
}

export function currentWindowLabel(): WindowLabel {
  return windowLabel(window.location.search);
}
