import { describe, expect, it, vi } from "vitest";
import { canSubmit, createPrCreationModel, isLocked, showsChangedRepoNote, type PrCreationApi } from "./pr-creation-model";
import { shortBranchName, validatePrText } from "./pr-text";
import type { PrCreationAttemptDto, PrCreationBranchDto, PrCreationReadinessDto } from "../api/pr-creation-types";

const scope = { accountId: "a", orgId: "o", orgName: "contoso", projectId: "p" };
const branch = (name: string): PrCreationBranchDto => ({ refName: `refs/heads/${name}`, name, commitId: "c".repeat(40), isDefault: false, isLocked: false });
const pr = { prId: 7, repoId: "r", repoName: "web", projectId: "p", projectName: "Web" };
const NOW = Date.parse("2026-01-01T00:00:00Z");
const ready = (expiresAt = "2026-01-01T00:01:00+00:00"): PrCreationReadinessDto => ({
  state: "ready", readinessId: "r1", expiresAt, sourceCommitId: "1", targetCommitId: "2", aheadCount: 3,
});

function setup(api: Partial<PrCreationApi>, initialRepoId: string | null = "r") {
  const full: PrCreationApi = {
    prepare: vi.fn(async () => ready()),
    create: vi.fn(async (): Promise<PrCreationAttemptDto> => ({ state: "created", attemptId: "a1", pr, refreshRequired: false })),
    inspect: vi.fn(async (): Promise<PrCreationAttemptDto> => ({ state: "created", attemptId: "a1", pr, refreshRequired: false })),
    retry: vi.fn(async () => ready()),
    ...api,
  };
  const onCreated = vi.fn(async () => {});
  const model = createPrCreationModel({ scope, initialRepoId, api: full, isCurrent: () => true, now: () => NOW, onCreated });
  return { model, api: full, onCreated };
}

async function readyForm(api: Partial<PrCreationApi> = {}) {
  const rig = setup(api);
  rig.model.chooseSource(branch("feature"));
  rig.model.chooseTarget(branch("main"));
  await rig.model.prepare();
  rig.model.setTitle("Add feature");
  return rig;
}

describe("validatePrText", () => {
  it.each([
    ["", "", "title"],
    ["   ", "", "title"],
    ["a\tb", "", "title"],
    ["x".repeat(200), "", null],
    ["x".repeat(201), "", "title"],
    [`${"x".repeat(199)}😀`, "", "title"],
    ["t", "a\r\nb", null],
    ["t", "a\rb", "description"],
    ["t", "\r\n".repeat(4000), null],
    ["t", "a".repeat(4001), "description"],
    ["t", "tab\there", null],
    ["", "a\rb", "title"],
  ])("title %j, description %j → %s", (title, description, expected) => {
    expect(validatePrText(title, description)).toBe(expected);
  });

  it("shortens one leading refs/heads/", () => {
    expect(shortBranchName("refs/heads/refs/heads/x")).toBe("refs/heads/x");
  });
});

describe("PrCreationModel", () => {
  it("keeps the readiness when only the text changes and drops it with a branch", async () => {
    const { model } = await readyForm();
    model.setDescription("more");
    expect(model.get().check?.state).toBe("ready");
    expect(canSubmit(model.get())).toBe(true);
    model.chooseTarget(branch("other"));
    expect(model.get().check).toBeNull();
  });

  it("clears a target equal to the chosen source", () => {
    const { model } = setup({});
    model.chooseTarget(branch("main"));
    model.chooseSource(branch("main"));
    expect(model.get().target).toBeNull();
    model.chooseTarget(branch("main"));
    expect(model.get().target).toBeNull();
  });

  it("refuses an expired readiness without sending anything", async () => {
    const { model, api } = await readyForm({ prepare: vi.fn(async () => ready("2026-01-01T00:00:00+00:00")) });
    await model.submit();
    expect(api.create).not.toHaveBeenCalled();
    expect(model.get()).toMatchObject({ check: null, error: { code: "PR_CREATION_PREPARATION_EXPIRED" } });
  });

  it("stays locked on an unknown outcome until an inspection finds the pull request", async () => {
    const unknown: PrCreationAttemptDto = { state: "unknown", attemptId: "a1", checkedAt: null, noMatchObserved: false };
    const inspect = vi.fn<PrCreationApi["inspect"]>().mockResolvedValueOnce(unknown);
    const { model, api, onCreated } = await readyForm({ create: vi.fn(async () => unknown), inspect });
    await model.submit();
    expect(inspect).toHaveBeenCalledWith(scope, { kind: "attempt", id: "a1" });
    expect(isLocked(model.get())).toBe(true);
    model.chooseSource(branch("other"));
    expect(model.get().source?.name).toBe("feature");

    inspect.mockResolvedValueOnce({ state: "created", attemptId: "a1", pr, refreshRequired: true });
    await model.inspect();
    expect(api.create).toHaveBeenCalledTimes(1);
    expect(onCreated).toHaveBeenCalledWith(pr, true);
    expect(model.get().pending).toBeNull();
  });

  it("looks the readiness up after a failed call instead of sending again", async () => {
    const create = vi.fn(async () => Promise.reject({ code: "NETWORK_OFFLINE", message: "x", retryable: true, hint: null }));
    const inspect = vi.fn(async () => Promise.reject({ code: "PR_CREATION_SESSION_EXPIRED", message: "x", retryable: false, hint: null }));
    const { model, api } = await readyForm({ create, inspect });
    await model.submit();
    expect(inspect).toHaveBeenCalledWith(scope, { kind: "readiness", id: "r1" });
    expect(model.get()).toMatchObject({ recoveryRequired: true, pending: { kind: "readiness", id: "r1" } });
    expect(isLocked(model.get())).toBe(true);

    // The recovery prepares the chosen branches afresh; the old request is never resent.
    await model.retry();
    expect(api.prepare).toHaveBeenCalledTimes(2);
    expect(api.retry).not.toHaveBeenCalled();
    expect(model.get()).toMatchObject({ pending: null, recoveryRequired: false, check: { state: "ready" } });
  });

  it("retries an attempt that inspection found nothing for through the back end", async () => {
    const unknown: PrCreationAttemptDto = { state: "unknown", attemptId: "a1", checkedAt: "2026-01-01T00:00:05+00:00", noMatchObserved: true };
    const { model, api } = await readyForm({ create: vi.fn(async () => unknown), inspect: vi.fn(async () => unknown) });
    await model.submit();
    await model.retry();
    expect(api.retry).toHaveBeenCalledWith(scope, "a1");
    expect(isLocked(model.get())).toBe(false);
  });

  it("shows a rejection's error and asks for a new check", async () => {
    const error = { code: "ADO_FORBIDDEN", message: "no", retryable: false, hint: null };
    const { model } = await readyForm({ create: vi.fn(async (): Promise<PrCreationAttemptDto> => ({ state: "rejected", attemptId: "a1", error })) });
    await model.submit();
    expect(model.get()).toMatchObject({ check: null, error: { code: "ADO_FORBIDDEN" } });
    expect(isLocked(model.get())).toBe(false);
  });

  it("holds the form while a preparation runs", async () => {
    let answer: (value: PrCreationReadinessDto) => void = () => {};
    const { model } = setup({ prepare: () => new Promise((resolve) => (answer = resolve)) });
    model.chooseSource(branch("feature"));
    model.chooseTarget(branch("main"));
    const running = model.prepare();
    expect(isLocked(model.get())).toBe(true);
    answer(ready());
    await running;
    expect(model.get().check?.state).toBe("ready");
  });
});

describe("the note of a changed repository", () => {
  it.each([
    ["opened on a repository, another chosen", "r", "r2", true],
    ["opened on a repository, the same kept", "r", "r", false],
    ["opened without one, the first chosen", null, "r2", false],
    ["opened with an empty one, the first chosen", "", "r2", false],
  ] as const)("%s", (_row, initial, chosen, shown) => {
    const { model } = setup({}, initial);
    model.chooseRepo(chosen);
    expect(showsChangedRepoNote(model.get(), initial)).toBe(shown);
  });
});
