// @vitest-environment jsdom
import { QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { catalogs } from "../i18n/catalogs";
import { setLocale } from "../i18n/locale-store";

const api = {
  startPkceLogin: vi.fn(),
  cancelPkceLogin: vi.fn(),
  loginWithPat: vi.fn(),
};
vi.mock("../api/client", () => ({ ApiClient: api }));

const { SignInScreen } = await import("./SignInScreen");
const { createQueryClient } = await import("../data/query-client");

const en = (key: string) => catalogs.en[`common.message.${key}`];

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

function show() {
  const onSuccess = vi.fn();
  render(
    <QueryClientProvider client={createQueryClient()}>
      <SignInScreen onSuccess={onSuccess} />
    </QueryClientProvider>,
  );
  return onSuccess;
}

const failure = (code: string, retryable: boolean) => ({ code, message: code, retryable, hint: `${code} hint` });

beforeEach(() => {
  setLocale("en");
  Object.values(api).forEach((fn) => fn.mockReset());
});
afterEach(() => {
  cleanup();
  setLocale("ko");
});

describe("browser sign-in", () => {
  it("sends one start for a double click and waits for the browser", async () => {
    const start = deferred<unknown>();
    api.startPkceLogin.mockReturnValue(start.promise);
    const onSuccess = show();
    const button = screen.getByRole("button", { name: en("signInWithMicrosoftEntraId") });
    fireEvent.click(button);
    fireEvent.click(button);
    expect(await screen.findByRole("status")).toHaveProperty("textContent", en("waitingForYourBrowser"));
    await waitFor(() => expect(api.startPkceLogin).toHaveBeenCalled());
    expect(api.startPkceLogin).toHaveBeenCalledTimes(1);
    expect(api.startPkceLogin).toHaveBeenCalledWith(null);
    await act(async () => start.resolve({ state: "success", account: {} }));
    expect(onSuccess).toHaveBeenCalledTimes(1);
  });

  it("returns to the picker without an error after a cancel", async () => {
    const start = deferred<unknown>();
    const cancel = deferred<void>();
    api.startPkceLogin.mockReturnValue(start.promise);
    api.cancelPkceLogin.mockReturnValue(cancel.promise);
    show();
    fireEvent.click(screen.getByRole("button", { name: en("signInWithMicrosoftEntraId") }));
    fireEvent.click(await screen.findByRole("button", { name: en("cancelSignIn") }));
    expect(await screen.findByText(en("cancelingSignIn"))).toBeTruthy();
    expect(screen.getByRole("button", { name: en("cancelSignIn") })).toHaveProperty("disabled", true);
    await act(async () => {
      cancel.resolve();
      start.reject(failure("AUTH_LOGIN_CANCELLED", false));
    });
    expect(screen.getByRole("button", { name: en("signInWithMicrosoftEntraId") })).toBeTruthy();
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it.each([
    ["AUTH_CONSENT_REQUIRED", false, en("organizationAdministratorConsentIsRequired")],
    ["NETWORK_OFFLINE", true, null],
  ])("shows %s with its hint, advice and retry only when retryable", async (code, retryable, advice) => {
    api.startPkceLogin.mockRejectedValueOnce(failure(code, retryable)).mockReturnValue(new Promise(() => {}));
    show();
    fireEvent.click(screen.getByRole("button", { name: en("signInWithMicrosoftEntraId") }));
    const alert = await screen.findByRole("alert");
    expect(alert.textContent).toContain(catalogs.en[`errors.${code}`] ?? code);
    expect(alert.textContent).toContain(`${code} hint`);
    if (advice) expect(alert.textContent).toContain(advice);
    const retry = screen.queryByRole("button", { name: en("retry") });
    expect(retry !== null).toBe(retryable);
    if (retry) {
      fireEvent.click(retry);
      await waitFor(() => expect(api.startPkceLogin).toHaveBeenCalledTimes(2));
    }
  });

  it("drops a failure when the token form is chosen, and Back returns without it", async () => {
    api.startPkceLogin.mockRejectedValue(failure("AUTH_LOGIN_TIMEOUT", false));
    show();
    fireEvent.click(screen.getByRole("button", { name: en("signInWithMicrosoftEntraId") }));
    await screen.findByRole("alert");
    fireEvent.click(screen.getByRole("button", { name: en("connectWithAPersonalAccessToken") }));
    fireEvent.click(screen.getByRole("button", { name: en("back") }));
    expect(screen.queryByRole("alert")).toBeNull();
  });
});

describe("token sign-in", () => {
  async function openForm() {
    show();
    fireEvent.click(screen.getByRole("button", { name: en("connectWithAPersonalAccessToken") }));
    return {
      org: screen.getByLabelText("Organization"),
      pat: screen.getByLabelText("Personal Access Token"),
      submit: () => screen.getByRole("button", { name: new RegExp(`^(${en("connect")}|${en("checking")})$`) }),
    };
  }

  it("stays disabled for blank fields and sends trimmed values", async () => {
    const login = deferred<unknown>();
    api.loginWithPat.mockReturnValue(login.promise);
    const form = await openForm();
    fireEvent.change(form.org, { target: { value: "   " } });
    fireEvent.change(form.pat, { target: { value: "secret" } });
    expect(form.submit()).toHaveProperty("disabled", true);
    fireEvent.change(form.org, { target: { value: "  contoso " } });
    fireEvent.change(form.pat, { target: { value: " secret  " } });
    fireEvent.submit(form.org.closest("form")!);
    await waitFor(() => expect(api.loginWithPat).toHaveBeenCalledWith("contoso", "secret"));
    expect(await screen.findByRole("button", { name: en("checking") })).toHaveProperty("disabled", true);
    await act(async () => login.resolve({ state: "success", account: {} }));
  });

  it("opens with the organisation field focused", async () => {
    const form = await openForm();
    expect(document.activeElement).toBe(form.org);
  });

  it("shows a hint only when it says something the message does not", async () => {
    const form = await openForm();
    fireEvent.change(form.org, { target: { value: "contoso" } });
    fireEvent.change(form.pat, { target: { value: "wrong" } });
    for (const [hint, shown] of [
      ["Same sentence.", "Same sentence."],
      ["Check the token's scopes.", "Same sentence.Check the token's scopes."],
    ]) {
      api.loginWithPat.mockRejectedValueOnce({ code: "SOME_FAILURE", message: "Same sentence.", retryable: false, hint });
      fireEvent.click(form.submit());
      await waitFor(() => expect(screen.getByRole("alert").textContent).toBe(shown));
    }
  });

  it("shows a refused token's localized message", async () => {
    api.loginWithPat.mockRejectedValue({ code: "AUTH_PAT_INVALID", message: "bad", retryable: false, hint: null });
    const form = await openForm();
    fireEvent.change(form.org, { target: { value: "contoso" } });
    fireEvent.change(form.pat, { target: { value: "wrong" } });
    fireEvent.click(form.submit());
    expect((await screen.findByRole("alert")).textContent).toBe(catalogs.en["errors.AUTH_PAT_INVALID"]);
  });
});
