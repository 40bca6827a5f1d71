import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { ApiClient } from "../api/client";
import { errorText } from "../api/command-error";
import { translate } from "../i18n/text";
import { LINK_ADDRESS, workItemHtmlFragment } from "./work-item-html";

export { cleanWorkItemHtml } from "./work-item-html";

const MIDDLE_BUTTON = 1;

// Every way of activating a link inside `block` comes here, and nothing else follows it:
// plain, modified and middle clicks, Enter and Space. A drag carries no address.
function routeLinkActivations(block: HTMLElement, activate: (link: Element) => void): () => void {
  const linkOf = (event: Event) => {
    const link = event.target instanceof Element ? event.target.closest("a") : null;
    return link && block.contains(link) ? link : null;
  };
  const onClick = (event: MouseEvent) => {
    const link = linkOf(event);
    if (!link) return;
    event.preventDefault();
    activate(link);
  };
  const onAuxClick = (event: MouseEvent) => {
    if (event.button === MIDDLE_BUTTON) onClick(event);
  };
  // No autoscroll or paste from a middle press on a link.
  const onMouseDown = (event: MouseEvent) => {
    if (event.button === MIDDLE_BUTTON && linkOf(event)) event.preventDefault();
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== "Enter" && event.key !== " ") return;
    const link = linkOf(event);
    if (!link) return;
    event.preventDefault();
    if (!event.repeat) activate(link);
  };
  const onDragStart = (event: DragEvent) => {
    if (linkOf(event)) event.preventDefault();
  };
  const listeners = [
    ["click", onClick],
    ["auxclick", onAuxClick],
    ["mousedown", onMouseDown],
    ["keydown", onKeyDown],
    ["dragstart", onDragStart],
  ] as const;
  for (const [type, listener] of listeners) block.addEventListener(type, listener as EventListener);
  return () => {
    for (const [type, listener] of listeners) block.removeEventListener(type, listener as EventListener);
  };
}

// One block of work item HTML. A confirmed link goes to the back end, which checks the address
// again; a link that cannot be opened says so under the block it was activated in.
export function WorkItemHtml({ html }: { html: string }) {
  const block = useRef<HTMLDivElement>(null);
  const [refusal, setRefusal] = useState<string | null>(null);
  useLayoutEffect(() => {
    block.current?.replaceChildren(workItemHtmlFragment(html));
  }, [html]);
  useEffect(() => {
    if (!block.current) return;
    return routeLinkActivations(block.current, (link) => {
      setRefusal(null);
      const href = link.getAttribute(LINK_ADDRESS);
      if (!href) return setRefusal(translate("workItems.linkUnsupported"));
      if (window.confirm(translate("workItems.confirmExternalLink"))) {
        ApiClient.openConfirmedWorkItemLink(href).catch((error: unknown) => setRefusal(errorText(error)));
      }
    });
  }, []);
  return (
    <div className="flex flex-col gap-1">
      <div ref={block} data-work-item-html className="rich-text max-w-none break-words text-sm" />
      {refusal !== null && (
        <p role="alert" className="text-xs text-destructive-text">
          {refusal}
        </p>
      )}
    </div>
  );
}
