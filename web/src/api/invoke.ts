import { invoke } from "../lib/bridge";
import { toCommandError } from "./command-error";

// Every command goes through here, so that every caller catches a localized CommandError.
export async function invokeCommand<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    return await invoke<T>(command, args);
  } catch (reason) {
    throw toCommandError(reason);
  }
}
