import { invoke } from "./bridge";

export interface AppInfo {
  name: string;
  version: string;
  buildNumber: string;
  channel: string;
  architecture: string;
}

export function appInfo(): Promise<AppInfo> {
  return invoke<AppInfo>("app_info", {});
}
