import { useEffect, useState } from "react";
import { appInfo, failureText, type AppInfo } from "./app-info";

export type AppInfoState = { status: "loading" } | { status: "ready"; info: AppInfo } | { status: "failed"; message: string };

export function useAppInfo(): AppInfoState {
  const [state, setState] = useState<AppInfoState>({ status: "loading" });
  useEffect(() => {
    let current = true;
    appInfo().then(
      (info) => current && setState({ status: "ready", info }),
      (error: unknown) => current && setState({ status: "failed", message: failureText(error) }),
    );
    return () => {
      current = false;
    };
  }, []);
  return state;
}
