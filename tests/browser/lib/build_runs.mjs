// A build run in the service's own shape, on main.
export function buildRun(id, definition, status, result, extra = {}) {
  return {
    id,
    buildNumber: `2026.${id}`,
    status,
    ...(result ? { result } : {}),
    sourceBranch: "refs/heads/main",
    sourceVersion: `c0ffee${id}`,
    startTime: "2026-11-02T09:00:00Z",
    ...(status === "completed" ? { finishTime: "2026-11-02T09:04:05Z" } : {}),
    definition,
    ...extra,
  };
}
