import { prepareFormatters } from "../i18n/formatters";
import { cn } from "./cn";

// Work the first screen needs, done while its reads are on their way instead of inside its
// first frame: the formatters' locale data and the class merger's tables, some 30 ms in the
// desktop window's script engine. Each step is a task of its own, queued behind the messages
// that carry the first reads out of the page, so that they leave first and an answer that
// lands meanwhile waits for one step at most.
export function warmUpFirstScreen(): void {
  const steps = [prepareFormatters, () => void cn("px-1", "px-2")];
  const { port1, port2 } = new MessageChannel();
  port2.onmessage = () => {
    steps.shift()?.();
    if (steps.length > 0) port1.postMessage(null);
    else port1.close();
  };
  port1.postMessage(null);
}
