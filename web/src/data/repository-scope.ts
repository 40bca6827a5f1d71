import type { RepositoryDto, RepositoryScopeDto } from "../api/types";
import { useWorkspaceStore } from "../stores/workspace-store";

export function currentRepositoryScope(): RepositoryScopeDto | null {
  const { hydration, accountId, org, orgId, projectId } = useWorkspaceStore.getState();
  if (hydration !== "ready" || !accountId || !org || !orgId || !projectId) return null;
  return { accountId, orgId, orgName: org, projectId };
}

// Compared as JSON text on purpose: a scope built with its fields in another order is another scope.
export function isCurrentScope(scope: RepositoryScopeDto | null): boolean {
  return JSON.stringify(scope) === JSON.stringify(currentRepositoryScope());
}

const TRANSIENT_CODES: ReadonlySet<string> = new Set(["NETWORK_OFFLINE", "OFFLINE", "ADO_SERVER_ERROR", "ADO_RATE_LIMITED"]);

// A denied answer means the cached copy must no longer be shown; a transient one keeps it.
export function isDeniedError(error: unknown): boolean {
  if (error === null || typeof error !== "object" || !("code" in error)) return false;
  const code = (error as { code: unknown }).code;
  return typeof code === "string" && code !== "" && !TRANSIENT_CODES.has(code);
}

const fold = (text: string) => text.normalize("NFC").toLowerCase();

function compareCodePoints(a: string, b: string): number {
  const left = [...a];
  const right = [...b];
  for (let i = 0; i < Math.min(left.length, right.length); i++) {
    const diff = left[i].codePointAt(0)! - right[i].codePointAt(0)!;
    if (diff !== 0) return diff;
  }
  return left.length - right.length;
}

export function filterRepositories<T extends Pick<RepositoryDto, "id" | "name">>(
  repositories: readonly T[],
  pinnedIds: readonly string[],
  search: string,
): T[] {
  const needle = fold(search.trim());
  const pinned = new Set(pinnedIds);
  return repositories
    .filter((repo) => needle === "" || fold(repo.name).includes(needle))
    .sort(
      (a, b) =>
        Number(pinned.has(b.id)) - Number(pinned.has(a.id)) ||
        compareCodePoints(fold(a.name), fold(b.name)) ||
        compareCodePoints(a.name.normalize("NFC"), b.name.normalize("NFC")) ||
        compareCodePoints(a.id, b.id),
    );
}
