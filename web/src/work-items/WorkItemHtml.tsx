import DOMPurify from "dompurify";
import { useMemo, useState, type MouseEvent } from "react";
import { ApiClient } from "../api/client";
import { errorText } from "../api/command-error";
import { translate } from "../i18n/text";

// The back end's allow-list again: a fault in one cleaner alone still shows nothing that runs.
const ALLOWED_TAGS = [
  "p", "br", "strong", "em", "ul", "ol", "li", "code", "pre", "a", "blockquote",
  "h1", "h2", "h3", "h4", "h5", "h6", "table", "thead", "tbody", "tr", "th", "td",
];
const ALLOWED_ATTR = [
  "lang", "title", "href", "hreflang", "cite", "start", "align", "char", "charoff", "summary",
  "colspan", "headers", "rowspan", "scope", "rel",
];
const ALLOWED_URI_REGEXP = /^(?:https?:|mailto:|[^a-z]|[a-z+.-]+(?:[^a-z+.\-:]|$))/i;

export function cleanWorkItemHtml(html: string): string {
  return DOMPurify.sanitize(html, { ALLOWED_TAGS, ALLOWED_ATTR, ALLOWED_URI_REGEXP, ALLOW_DATA_ATTR: false });
}

// One click handler for every link inside: the page never follows one itself; only a
// confirmed link goes to the back end, which checks the address again. A link that cannot be
// opened says so under the block it was clicked in.
export function WorkItemHtml({ html }: { html: string }) {
  const clean = useMemo(() => cleanWorkItemHtml(html), [html]);
  const [refusal, setRefusal] = useState<string | null>(null);
  const onClick = (event: MouseEvent<HTMLDivElement>) => {
    const link = (event.target as Element | null)?.closest?.("a");
    if (!link || !event.currentTarget.contains(link)) return;
    event.preventDefault();
    setRefusal(null);
    const href = link.getAttribute("href");
    if (!href) return setRefusal(translate("workItems.linkUnsupported"));
    if (window.confirm(translate("workItems.confirmExternalLink"))) {
      ApiClient.openConfirmedWorkItemLink(href).catch((error: unknown) => setRefusal(errorText(error)));
    }
  };
  return (
    <div className="flex flex-col gap-1">
      <div
        data-work-item-html
        className="rich-text max-w-none break-words text-sm"
        onClick={onClick}
        dangerouslySetInnerHTML={{ __html: clean }}
      />
      {refusal !== null && (
        <p role="alert" className="text-xs text-destructive-text">
          {refusal}
        </p>
      )}
    </div>
  );
}
