import { prepareFormatters } from "../i18n/formatters";
import { cn } from "./cn";

// Work the first screen needs, done while its reads are on their way instead of inside its
// first frame: the formatters' locale data and the class merger's tables, some 30 ms in the
// desktop window's script engine. In a task of its own, queued behind the messages that carry
// the first reads out of the page, so that they leave first.
export function warmUpFirstScreen(): void {
  const { port1, port2 } = new MessageChannel();
  port2.onmessage = () => {
    port1.close();
    prepareFormatters();
    cn("px-1", "px-2");
  };
  port1.postMessage(null);
}
