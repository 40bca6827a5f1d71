import { useQuery, useQueryClient } from "@tanstack/react-query";
import { X } from "lucide-react";
import { useEffect, useLayoutEffect, useRef, useState } from "react";
import { errorText, isCommandError } from "../api/command-error";
import type { RepositoryScopeDto } from "../api/types";
import { translate } from "../i18n/text";
import { Button } from "../ui/button";
import type { RelationRefDto } from "../api/work-item-types";
import { workItemPreviewQuery } from "../data/work-item-queries";
import { ColorLabel } from "../ui/color-label";

export interface AnchorBox {
  top: number;
  bottom: number;
  right: number;
}

export interface PreviewPlacement {
  top: number;
  left: number;
  width: number;
  maxHeight: number;
}

const EDGE = 16;
const GAP = 8;
const LARGEST = 360;

// Below the anchor when it fits there or there is no more room above; never past an edge.
export function previewPlacement(anchor: AnchorBox, viewportWidth: number, viewportHeight: number): PreviewPlacement {
  const width = Math.min(LARGEST, viewportWidth - 2 * EDGE);
  const maxHeight = Math.min(LARGEST, viewportHeight - 2 * EDGE);
  const roomBelow = viewportHeight - anchor.bottom - GAP;
  const below = roomBelow >= maxHeight || roomBelow >= anchor.top - GAP;
  const top = below
    ? Math.min(anchor.bottom + GAP, viewportHeight - EDGE - maxHeight)
    : Math.max(EDGE, anchor.top - GAP - maxHeight);
  const left = Math.min(Math.max(EDGE, anchor.right - width), viewportWidth - EDGE - width);
  return { top: Math.max(EDGE, top), left, width, maxHeight };
}

// Answers after which asking again with the same relation cannot succeed until something changes.
const FORGOTTEN_CODES = new Set(["WORK_ITEM_RELATION_OUT_OF_SCOPE", "ADO_FORBIDDEN", "ADO_UNAUTHORIZED", "WORK_ITEM_NOT_FOUND"]);

// The "earlier result" line of a query that shows data while it cannot or does ask again.
export function earlierResultLine(query: { fetchStatus: string; isRefetching: boolean }, fetchingMore = false): string | null {
  if (query.fetchStatus === "paused") return translate("workItems.linksOffline");
  if (query.isRefetching && !fetchingMore) return translate("workItems.linksChecking");
  return null;
}

export interface WorkItemLinkPreviewProps {
  scope: RepositoryScopeDto;
  relation: RelationRefDto;
  anchor: HTMLElement;
  opening: boolean;
  onClose(): void;
  onOpenTarget(): void;
}

export function WorkItemLinkPreview({ scope, relation, anchor, opening, onClose, onOpenTarget }: WorkItemLinkPreviewProps) {
  const client = useQueryClient();
  const options = workItemPreviewQuery(scope, relation);
  const preview = useQuery(options);
  const box = useRef<HTMLDivElement>(null);
  const [placement, setPlacement] = useState<PreviewPlacement | null>(null);

  useLayoutEffect(() => {
    const place = () => {
      const rect = anchor.getBoundingClientRect();
      setPlacement(previewPlacement(rect, window.innerWidth, window.innerHeight));
    };
    place();
    window.addEventListener("resize", place);
    window.addEventListener("scroll", place, true);
    return () => {
      window.removeEventListener("resize", place);
      window.removeEventListener("scroll", place, true);
    };
  }, [anchor]);

  const close = useRef(onClose);
  close.current = () => {
    onClose();
    anchor.focus();
  };
  useEffect(() => {
    // Caught before the view's own keys, so Escape closes only the preview.
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      event.stopImmediatePropagation();
      close.current();
    };
    const onPointer = (event: PointerEvent) => {
      const target = event.target as Node | null;
      if (target && !box.current?.contains(target) && !anchor.contains(target)) close.current();
    };
    window.addEventListener("keydown", onKey, true);
    document.addEventListener("pointerdown", onPointer, true);
    return () => {
      window.removeEventListener("keydown", onKey, true);
      document.removeEventListener("pointerdown", onPointer, true);
    };
  }, [anchor]);

  const error = preview.error;
  const code = isCommandError(error) ? error.code : null;
  useEffect(() => {
    if (code && FORGOTTEN_CODES.has(code)) client.removeQueries({ queryKey: options.queryKey, exact: true });
  }, [client, code, options.queryKey]);

  const data = preview.data;
  const summary = data?.summary;
  const line = data ? earlierResultLine(preview) : null;
  return (
    <div
      ref={box}
      role="dialog"
      aria-labelledby="work-item-preview-title"
      data-work-item-preview
      className="fixed z-40 flex flex-col rounded-lg border border-border bg-background shadow-lg"
      style={placement ?? { visibility: "hidden" }}
    >
      <header className="flex items-start gap-2 border-b border-border/80 p-3">
        <div className="min-w-0 flex-1">
          {summary && (
            <p className="flex items-center gap-2 text-xs">
              <ColorLabel color={summary.typeColor}>{summary.workItemType}</ColorLabel>
              <span className="text-subtle-foreground">#{summary.id}</span>
              <ColorLabel color={summary.stateColor} className="ml-auto">
                {summary.state}
              </ColorLabel>
            </p>
          )}
          <h3 id="work-item-preview-title" className="text-sm font-semibold">
            {summary ? summary.title : translate("workItems.previewTitle")}
          </h3>
        </div>
        <Button variant="ghost" size="sm" aria-label={translate("workItems.closePreview")} onClick={() => close.current()}>
          <X className="size-4" />
        </Button>
      </header>
      <div className="min-h-0 flex-1 overflow-y-auto p-3 text-sm">
        {line && <p className="mb-2 text-xs text-subtle-foreground">{line}</p>}
        {preview.isPending && <p className="text-subtle-foreground">{translate("workItems.loading")}</p>}
        {preview.isError && (
          <div role="alert" className="flex flex-col items-start gap-2">
            {errorText(error)}
            <Button variant="outline" size="sm" onClick={() => void preview.refetch()}>
              {translate("workItems.retry")}
            </Button>
          </div>
        )}
        {data && (
          <>
            <p className="mb-2 text-xs">
              {translate("workItems.previewAssignee", {
                name: data.summary.assignedTo?.displayName ?? translate("workItems.previewUnassigned"),
              })}
            </p>
            <p className="whitespace-pre-wrap break-words">
              {data.descriptionText === ""
                ? translate("workItems.noDescription")
                : data.descriptionText + (data.truncated ? translate("workItems.previewPartial") : "")}
            </p>
          </>
        )}
      </div>
      {data && (
        <footer className="border-t border-border/80 p-3">
          <Button variant="outline" size="sm" className="w-full" disabled={opening} onClick={onOpenTarget}>
            {translate(opening ? "workItems.opening" : "workItems.openThisItem")}
          </Button>
        </footer>
      )}
    </div>
  );
}
