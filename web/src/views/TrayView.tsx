import { useAppInfo } from "../lib/use-app-info";

export function TrayView() {
  const state = useAppInfo();
  return (
    <main className="flex h-full items-center gap-2 px-3 text-xs">
      <img src="/logo.png" alt="" className="size-5" />
      {state.status === "ready" && (
        <p>
          <span className="font-semibold">{state.info.name}</span>{" "}
          <span className="tabular-nums text-tray-muted-foreground">
            {state.info.version} ({state.info.buildNumber}) · {state.info.channel}
          </span>
        </p>
      )}
      {state.status === "failed" && (
        <p role="alert" className="text-destructive-text">
          {state.message}
        </p>
      )}
    </main>
  );
}
