import { useInfiniteQuery } from "@tanstack/react-query";
import { ExternalLink, Loader2 } from "lucide-react";
import { useState } from "react";
import { ApiClient } from "../api/client";
import { commandErrorOf, toCommandError, type CommandError } from "../api/command-error";
import type { RepositoryScopeDto } from "../api/types";
import type { RelationRefDto, WorkItemLinkRowDto } from "../api/work-item-types";
import { workItemLinksQuery } from "../data/work-item-queries";
import { translate } from "../i18n/text";
import { Button } from "../ui/button";
import { ColorLabel } from "../ui/color-label";
import { relationKey } from "./work-item-format";
import { earlierResultLine, WorkItemLinkPreview } from "./WorkItemLinkPreview";

// A changed source offers the same way out as the link list's own failure.
function RelationOpenFailure({ error, onSourceChanged }: { error: CommandError; onSourceChanged(): void }) {
  return (
    <p role="alert" className="basis-full text-xs text-destructive-text">
      {error.message}{" "}
      {error.code === "WORK_ITEM_RELATION_CHANGED" && (
        <Button variant="link" size="sm" className="h-auto p-0" onClick={onSourceChanged}>
          {translate("workItems.refreshLinks")}
        </Button>
      )}
    </p>
  );
}

const STATUS_TEXT: Readonly<Record<string, string>> = {
  unavailable: "workItems.linkUnavailable",
  different_project: "workItems.linkDifferentProject",
  unsupported: "workItems.linkUnsupported",
};

export function WorkItemLinks({
  scope,
  sourceId,
  sourceRevision,
  pendingKey,
  onOpen,
  onSourceChanged,
}: {
  scope: RepositoryScopeDto;
  sourceId: number;
  sourceRevision: number;
  pendingKey: string | null;
  onOpen(relation: RelationRefDto, index: number): void;
  onSourceChanged(): void;
}) {
  const links = useInfiniteQuery(workItemLinksQuery(scope, sourceId, sourceRevision));
  // One preview at a time: the relation index and the button it hangs from.
  const [preview, setPreview] = useState<{ index: number; anchor: HTMLElement } | null>(null);
  // The last refused "open externally", shown in the row that was pressed.
  const [openFailure, setOpenFailure] = useState<{ index: number; error: CommandError } | null>(null);
  if (links.isPending) return <p className="text-sm text-subtle-foreground">{translate("workItems.loadingLinks")}</p>;
  if (links.isError) {
    const error = commandErrorOf(links.error);
    const changed = error?.code === "WORK_ITEM_RELATION_CHANGED";
    return (
      <div role="alert" className="text-sm">
        {error?.message}{" "}
        <Button variant="outline" size="sm" onClick={() => (changed ? onSourceChanged() : void links.refetch())}>
          {translate(changed ? "workItems.refreshLinks" : "workItems.retry")}
        </Button>
      </div>
    );
  }
  const rows: WorkItemLinkRowDto[] = links.data.pages.flatMap((page) => page.rows);
  if (rows.length === 0) return <p className="text-sm text-subtle-foreground">{translate("workItems.noLinks")}</p>;
  const line = earlierResultLine(links, links.isFetchingNextPage);
  const previewRelation = preview && { sourceId, sourceRevision, relationIndex: preview.index };
  return (
    <div className="flex flex-col gap-1">
      {line && <p className="text-xs text-subtle-foreground">{line}</p>}
      <ul className="flex flex-col gap-1">
        {rows.map((row) => {
          const relation = { sourceId, sourceRevision, relationIndex: row.relationIndex };
          const opening = pendingKey === relationKey(relation);
          const body = (
            <>
              <span className="text-xs text-subtle-foreground">
                {row.label}
                {row.summary && (
                  <>
                    {" "}
                    <ColorLabel color={row.summary.typeColor}>{row.summary.workItemType}</ColorLabel>
                  </>
                )}
                {row.targetId !== null && ` #${row.targetId}`}
                {row.summary && (
                  <>
                    {" · "}
                    <ColorLabel color={row.summary.stateColor}>{row.summary.state}</ColorLabel>
                  </>
                )}
              </span>
              <span className="line-clamp-2 text-sm">
                {opening ? translate("workItems.opening") : (row.summary?.title ?? translate(STATUS_TEXT[row.status] ?? ""))}
              </span>
            </>
          );
          return (
            <li key={row.relationIndex} className="flex flex-wrap items-center justify-between gap-2 rounded-md border border-border/60 p-2">
              {row.status === "ready" ? (
                <button
                  type="button"
                  data-relation-index={row.relationIndex}
                  className="flex min-w-0 flex-1 flex-col items-start text-left"
                  disabled={opening}
                  aria-busy={opening}
                  onClick={() => onOpen(relation, row.relationIndex)}
                >
                  {opening && <Loader2 className="size-3 animate-spin" />}
                  {body}
                </button>
              ) : (
                <div className="flex min-w-0 flex-1 flex-col">{body}</div>
              )}
              {row.status === "ready" && (
                <Button
                  variant="outline"
                  size="sm"
                  aria-haspopup="dialog"
                  aria-expanded={preview?.index === row.relationIndex}
                  onClick={(event) => {
                    const anchor = event.currentTarget;
                    setPreview((open) => (open?.index === row.relationIndex ? null : { index: row.relationIndex, anchor }));
                  }}
                >
                  {translate("workItems.preview")}
                </Button>
              )}
              {row.status !== "ready" && row.canOpenExternal && (
                <Button
                  variant="outline"
                  size="sm"
                  onClick={() => {
                    setOpenFailure(null);
                    ApiClient.openWorkItemRelation(scope, relation).catch((error: unknown) =>
                      setOpenFailure({ index: row.relationIndex, error: toCommandError(error) }),
                    );
                  }}
                >
                  <ExternalLink className="size-3" />
                  {translate("workItems.openExternally")}
                </Button>
              )}
              {openFailure?.index === row.relationIndex && (
                <RelationOpenFailure error={openFailure.error} onSourceChanged={onSourceChanged} />
              )}
            </li>
          );
        })}
      </ul>
      {links.hasNextPage && (
        <Button variant="outline" size="sm" disabled={links.isFetchingNextPage} onClick={() => void links.fetchNextPage()}>
          {translate(links.isFetchingNextPage ? "workItems.loading" : "workItems.more")}
        </Button>
      )}
      {preview && previewRelation && (
        <WorkItemLinkPreview
          scope={scope}
          relation={previewRelation}
          anchor={preview.anchor}
          opening={pendingKey === relationKey(previewRelation)}
          onClose={() => setPreview(null)}
          onOpenTarget={() => {
            setPreview(null);
            onOpen(previewRelation, previewRelation.relationIndex);
          }}
        />
      )}
    </div>
  );
}
