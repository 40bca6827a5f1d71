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

// What a failed call shows: the back end's message when it sent a record, else the text.
export function failureText(error: unknown): string {
  if (error !== null && typeof error === "object" && "message" in error) return String(error.message);
  return String(error);
}
