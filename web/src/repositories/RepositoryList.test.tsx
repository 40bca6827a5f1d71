// @vitest-environment jsdom
import { cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { errorText } from "../api/command-error";
import { catalogs } from "../i18n/catalogs";
import { setLocale } from "../i18n/locale-store";
import { RepositoryListStatus } from "./RepositoryList";
import type { RepositoriesModel } from "./repositories-model";

afterEach(() => {
  cleanup();
  setLocale("ko");
});

const offline = { code: "NETWORK_OFFLINE", message: "offline", retryable: true, hint: null };
const list = { repositories: [{ id: "r1", name: "web" }], fetchedAt: "2026-12-15T08:00:00.1234567Z" };

function failedModel(data: typeof list | undefined): RepositoriesModel {
  const rows = data?.repositories ?? [];
  return {
    scope: { accountId: "a1", orgId: "o1", orgName: "contoso", projectId: "p1" },
    query: { isPending: false, isError: true, error: offline },
    data,
    denied: false,
    pins: { query: { isError: false, data: { repositoryIds: [], persisted: true } }, mutation: { isError: false } },
    ui: { setSearch: () => {} },
    rows,
    ids: [],
    visible: rows,
  } as unknown as RepositoriesModel;
}

describe("the catalogue's failure line", () => {
  it.each([
    ["with the old list still shown: its fetch time as delivered", list, catalogs.en["repository.stale"].replace("{time}", list.fetchedAt)],
    ["with nothing to show: the error's message", undefined, null],
  ])("%s", (_name, data, line) => {
    setLocale("en");
    line ??= errorText(offline);
    render(<RepositoryListStatus model={failedModel(data)} />);
    expect(screen.getByRole("alert").textContent).toBe(line);
  });
});
