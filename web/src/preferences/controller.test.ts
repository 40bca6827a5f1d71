import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { PersonalizationDto, SettingsDto } from "../api/types";
import { PreferencesController, READY_TIMEOUT_MS, type PreferencesSnapshot } from "./controller";
import { DEFAULT_PERSONALIZATION } from "../data/personalization";

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const record = (changes: Partial<PersonalizationDto>): PersonalizationDto => ({ ...DEFAULT_PERSONALIZATION, ...changes });
const settings = (personalization: PersonalizationDto) => ({ personalization }) as SettingsDto;

function setup(browserLanguage = "en-US") {
  const settingsAnswers: ReturnType<typeof deferred<SettingsDto>>[] = [];
  const saves: ReturnType<typeof deferred<PersonalizationDto>>[] = [];
  let emit: (record: PersonalizationDto) => void = () => {};
  const stop = vi.fn();
  const applied: PersonalizationDto[] = [];
  const cached: PersonalizationDto[] = [];
  let snapshot: PreferencesSnapshot | null = null;
  const setPersonalization = vi.fn(() => {
    const answer = deferred<PersonalizationDto>();
    saves.push(answer);
    return answer.promise;
  });
  const controller = new PreferencesController({
    getSettings: () => {
      const answer = deferred<SettingsDto>();
      settingsAnswers.push(answer);
      return answer.promise;
    },
    setPersonalization,
    subscribe: async (handler) => {
      emit = handler;
      return stop;
    },
    apply: (r) => applied.push(r),
    updateCache: (r) => cached.push(r),
    browserLanguage,
    onChange: (s) => (snapshot = s),
  });
  return {
    controller,
    settingsAnswers,
    saves,
    setPersonalization,
    emit: (r: PersonalizationDto) => emit(r),
    stop,
    applied,
    cached,
    snapshot: () => snapshot!,
  };
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("readiness", () => {
  it("shows the page after the time-out with the browser's language when the back end is silent", async () => {
    const t = setup("ko-KR");
    t.controller.start();
    expect(t.snapshot()).toMatchObject({ ready: false, value: { effectiveLocale: "ko", theme: "system" } });
    expect(t.cached).toEqual([]);
    await vi.advanceTimersByTimeAsync(READY_TIMEOUT_MS - 1);
    expect(t.snapshot().ready).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(t.snapshot()).toMatchObject({ ready: true, value: { effectiveLocale: "ko" } });
  });

  it.each([
    ["an answer", (t: ReturnType<typeof setup>) => t.settingsAnswers[0].resolve(settings(record({ theme: "dark", effectiveLocale: "en" })))],
    ["a failure", (t: ReturnType<typeof setup>) => t.settingsAnswers[0].reject(new Error("starting"))],
  ])("is ready at once after %s", async (_name, settle) => {
    const t = setup();
    t.controller.start();
    settle(t);
    await vi.advanceTimersByTimeAsync(0);
    expect(t.snapshot().ready).toBe(true);
  });
});

describe("which source wins", () => {
  it("discards a settings answer asked for before an event", async () => {
    const t = setup();
    t.controller.start();
    await vi.advanceTimersByTimeAsync(0);
    t.emit(record({ theme: "light" }));
    t.settingsAnswers[0].resolve(settings(record({ theme: "dark" })));
    await vi.advanceTimersByTimeAsync(0);
    expect(t.snapshot().value.theme).toBe("light");
    expect(t.applied.at(-1)?.theme).toBe("light");
    expect(t.snapshot().ready).toBe(true);
  });

  it("discards a settings answer that arrives while a save is in flight", async () => {
    const t = setup();
    t.controller.start();
    t.settingsAnswers[0].resolve(settings(record({ theme: "light" })));
    await vi.advanceTimersByTimeAsync(0);
    void t.controller.save({ theme: "dark" });
    void t.controller.load();
    t.settingsAnswers[1].resolve(settings(record({ theme: "system" })));
    await vi.advanceTimersByTimeAsync(0);
    expect(t.snapshot().value.theme).toBe("light");
    t.saves[0].resolve(record({ theme: "dark", effectiveLocale: "en" }));
    await vi.advanceTimersByTimeAsync(0);
    expect(t.snapshot()).toMatchObject({ pending: false, value: { theme: "dark" } });
    expect(t.cached.at(-1)?.theme).toBe("dark");
  });
});

describe("saving", () => {
  it("sends the current record without the language in effect, and ignores a second save in flight", async () => {
    const t = setup();
    t.controller.start();
    t.settingsAnswers[0].resolve(settings(record({ theme: "light", editorFontSizePx: 14 })));
    await vi.advanceTimersByTimeAsync(0);
    const first = t.controller.save({ editorLineHeight: "relaxed" });
    await t.controller.save({ theme: "dark" });
    expect(t.snapshot().pending).toBe(true);
    expect(t.setPersonalization).toHaveBeenCalledTimes(1);
    expect(t.setPersonalization).toHaveBeenCalledWith({
      locale: "system",
      theme: "light",
      editorFont: "system_mono",
      editorFontSizePx: 14,
      editorLineHeight: "relaxed",
    });
    t.saves[0].resolve(record({ theme: "light", editorFontSizePx: 14, editorLineHeight: "relaxed" }));
    await first;
    expect(t.snapshot()).toMatchObject({ pending: false, value: { editorLineHeight: "relaxed" } });
  });

  it("rejects with the refusal and keeps the applied record", async () => {
    const t = setup();
    t.controller.start();
    const save = t.controller.save({ editorFontSizePx: 99 });
    const refusal = { code: "INVALID_ARGUMENT", message: "no", retryable: false, hint: null };
    t.saves[0].reject(refusal);
    await expect(save).rejects.toBe(refusal);
    expect(t.snapshot()).toMatchObject({ pending: false, value: { editorFontSizePx: 12 } });
  });
});

describe("lifecycle", () => {
  it("stops applying and unsubscribes when stopped", async () => {
    const t = setup();
    t.controller.start();
    await vi.advanceTimersByTimeAsync(0);
    t.controller.stop();
    expect(t.stop).toHaveBeenCalledTimes(1);
    const count = t.applied.length;
    t.emit(record({ theme: "dark" }));
    t.settingsAnswers[0].resolve(settings(record({ theme: "dark" })));
    await vi.advanceTimersByTimeAsync(READY_TIMEOUT_MS);
    expect(t.applied).toHaveLength(count);
    expect(t.snapshot().ready).toBe(false);
  });
});
