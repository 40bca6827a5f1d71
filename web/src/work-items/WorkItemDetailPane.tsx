import { useInfiniteQuery, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { ArrowLeft, ExternalLink, History, Loader2, MessageSquare, Undo2 } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { ApiClient } from "../api/client";
import { isCommandError, toCommandError, type CommandError } from "../api/command-error";
import type { RepositoryScopeDto } from "../api/types";
import { QueryKeys } from "../data/query-keys";
import { translate } from "../i18n/text";
import { useNavigationStore } from "../stores/navigation-store";
import { Button } from "../ui/button";
import { CompactSelect } from "../ui/compact-select";
import { cn } from "../ui/cn";
import type { RelationRefDto, WorkItemCommentDto, WorkItemDetailDto, WorkItemLinkRowDto } from "../api/work-item-types";
import { WorkItemHtml } from "./WorkItemHtml";
import { earlierResultLine, WorkItemLinkPreview } from "./WorkItemLinkPreview";
import { formatChangedAgo, isOpenEndedDate, relationKey, workItemColors } from "./work-item-format";
import { workItemCommentsQuery, workItemDetailQuery, workItemLinksQuery, workItemUpdatesQuery } from "../data/work-item-queries";
import { ColorLabel } from "../ui/color-label";

const COMMENT_LIMIT = 10_000;

export interface WorkItemDetailPaneProps {
  scope: RepositoryScopeDto;
  id: number;
  outsideList: boolean;
  canGoBack: boolean;
  pendingKey: string | null;
  onBack(): void;
  onGoBack(): void;
  onOpenRelation(relation: RelationRefDto, index: number): void;
  commentText: string;
  setCommentText(text: string): void;
  onWriteStateChange(writing: boolean): void;
  announce(text: string): void;
}

function errorOf(error: unknown): CommandError | null {
  return isCommandError(error) ? error : null;
}

function useInvalidateAfterWrite(scope: RepositoryScopeDto, id: number) {
  const client = useQueryClient();
  return () =>
    Promise.all([
      client.invalidateQueries({ queryKey: QueryKeys.workItemsRoot }),
      client.invalidateQueries({ queryKey: QueryKeys.workItemDetail(scope, id) }),
      client.invalidateQueries({ queryKey: QueryKeys.workItemComments(scope, id) }),
      client.invalidateQueries({ queryKey: QueryKeys.workItemUpdates(scope, id) }),
    ]);
}

export function WorkItemDetailPane(props: WorkItemDetailPaneProps) {
  const { scope, id, announce, onWriteStateChange } = props;
  const client = useQueryClient();
  const detail = useQuery(workItemDetailQuery(scope, id));
  const data = detail.data;
  const invalidate = useInvalidateAfterWrite(scope, id);
  const heading = useRef<HTMLHeadingElement>(null);

  const stateChange = useMutation({
    mutationFn: (targetState: string) =>
      ApiClient.updateWorkItemState(scope, id, data?.rev ?? 0, targetState) as Promise<WorkItemDetailDto>,
    onSuccess: async (answer) => {
      client.setQueryData(QueryKeys.workItemDetail(scope, id), answer);
      await invalidate();
      announce(translate("workItems.stateChanged", { state: answer.state }));
    },
  });
  const comment = useMutation({
    mutationFn: (text: string) => ApiClient.addWorkItemComment(scope, id, text) as Promise<WorkItemCommentDto>,
    onSuccess: async () => {
      props.setCommentText("");
      await invalidate();
      announce(translate("workItems.commentPosted"));
    },
  });
  const writing = stateChange.isPending || comment.isPending;
  useEffect(() => onWriteStateChange(writing), [writing, onWriteStateChange]);
  useEffect(() => () => onWriteStateChange(false), [onWriteStateChange]);
  useEffect(() => {
    // A list row keeps the focus, so that the next arrow key still moves through the list.
    if (data?.id === id && !document.activeElement?.closest("[data-work-item-row]")) heading.current?.focus();
  }, [data?.id, id]);

  // The selector is disabled while the change is sent, which drops the focus; it takes it back.
  const stateSelect = useRef<HTMLSelectElement>(null);
  const refocusState = useRef(false);
  useEffect(() => {
    if (stateChange.isPending || !refocusState.current) return;
    refocusState.current = false;
    if (document.activeElement === null || document.activeElement === document.body) stateSelect.current?.focus();
  }, [stateChange.isPending]);

  const colors = data ? workItemColors(data) : null;
  const stateError = errorOf(stateChange.error);

  return (
    <div className="flex h-full flex-col" data-work-item-detail={id}>
      <header className="sticky top-0 z-10 flex flex-col gap-2 border-b border-border/80 bg-background p-4">
        <div className="flex items-center gap-2">
          <Button variant="ghost" size="sm" className="min-[960px]:hidden" onClick={props.onBack}>
            <ArrowLeft className="size-4" />
            {translate("workItems.toList")}
          </Button>
          {props.canGoBack && (
            <Button variant="ghost" size="sm" onClick={props.onGoBack}>
              <Undo2 className="size-4" />
              {translate("workItems.toPrevious")}
            </Button>
          )}
        </div>
        {props.outsideList && <p className="text-xs text-subtle-foreground">{translate("workItems.outsideList")}</p>}
        <p className="text-xs font-medium">
          {data && colors ? <ColorLabel color={colors.type}>{`${data.workItemType} #${data.id}`}</ColorLabel> : `#${id}`}
        </p>
        <div className="flex items-start justify-between gap-3">
          <h2 ref={heading} tabIndex={-1} data-work-item-heading className="text-lg font-semibold outline-none">
            {data ? data.title : translate("workItems.loadingTitle")}
          </h2>
          <CompactSelect
            aria-label={translate("workItems.changeState")}
            className="max-w-[10rem]"
            value={data?.state ?? ""}
            ref={stateSelect}
            disabled={!data || stateChange.isPending}
            onChange={(event) => {
              refocusState.current = true;
              stateChange.mutate(event.target.value);
            }}
          >
            {data && !data.availableStates.some((s) => s.name === data.state) && <option value={data.state}>{data.state}</option>}
            {data?.availableStates.map((option) => (
              <option key={option.name} value={option.name}>
                {option.name}
              </option>
            ))}
          </CompactSelect>
        </div>
        {stateError && (
          <p role="alert" className="text-xs text-destructive-text">
            {stateError.message}{" "}
            {stateError.code === "WORK_ITEM_REVISION_CONFLICT" && (
              <Button variant="link" size="sm" className="h-auto p-0" onClick={() => void detail.refetch()}>
                {translate("workItems.loadLatest")}
              </Button>
            )}
          </p>
        )}
      </header>
      <div className="flex flex-col gap-5 p-4">
        {detail.isPending && <p className="text-sm text-subtle-foreground">{translate("workItems.loadingDetail")}</p>}
        {detail.isError && (
          <div role="alert" className="rounded-md border border-destructive/40 p-3 text-sm">
            {errorOf(detail.error)?.message}{" "}
            <Button variant="outline" size="sm" onClick={() => void detail.refetch()}>
              {translate("workItems.retry")}
            </Button>
          </div>
        )}
        {data && <DetailBody {...props} data={data} />}
        {data && (
          <Activity scope={scope} id={id} comment={comment} commentText={props.commentText} setCommentText={props.setCommentText} />
        )}
      </div>
    </div>
  );
}

function Field({ label, value }: { label: string; value: string }) {
  return (
    <div className="min-w-0">
      <dt className="text-xs text-subtle-foreground">{label}</dt>
      <dd className="truncate text-sm">{value}</dd>
    </div>
  );
}

function DetailBody({ scope, data, pendingKey, onOpenRelation }: WorkItemDetailPaneProps & { data: WorkItemDetailDto }) {
  const client = useQueryClient();
  return (
    <>
      {data.contentTruncated && <p className="rounded-md bg-muted p-2 text-xs">{translate("workItems.contentTruncated")}</p>}
      <dl className="grid grid-cols-2 gap-3 min-[960px]:grid-cols-3">
        <Field label={translate("workItems.assignee")} value={data.assignedTo?.displayName ?? translate("workItems.unassignedValue")} />
        <Field label={translate("workItems.priority")} value={data.priority === null ? "-" : String(data.priority)} />
        <Field label="Iteration" value={data.iterationPath ?? "-"} />
        <Field label="Area" value={data.areaPath ?? "-"} />
        <Field label={translate("workItems.changed")} value={formatChangedAgo(data.changedAt)} />
        <Field label={translate("workItems.tags")} value={data.tags.length > 0 ? data.tags.join(", ") : "-"} />
      </dl>
      {(["Description", "Acceptance Criteria"] as const).map((title) => {
        const html = title === "Description" ? data.descriptionHtml : data.acceptanceCriteriaHtml;
        return (
          <section key={title} aria-label={title}>
            <h3 className="mb-1 text-sm font-semibold">{title}</h3>
            {html ? <WorkItemHtml html={html} /> : <p className="text-sm text-subtle-foreground">{translate("workItems.nothingWritten")}</p>}
          </section>
        );
      })}
      <section aria-label="Links">
        <h3 className="mb-1 text-sm font-semibold">Links</h3>
        <WorkItemLinks
          scope={scope}
          sourceId={data.id}
          sourceRevision={data.rev}
          pendingKey={pendingKey}
          onOpen={onOpenRelation}
          onSourceChanged={() => void client.invalidateQueries({ queryKey: QueryKeys.workItemDetail(scope, data.id) })}
        />
      </section>
    </>
  );
}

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

function WorkItemLinks({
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
    const error = errorOf(links.error);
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

function Activity({
  scope,
  id,
  comment,
  commentText,
  setCommentText,
}: {
  scope: RepositoryScopeDto;
  id: number;
  comment: { mutate(text: string): void; isPending: boolean; error: unknown };
  commentText: string;
  setCommentText(text: string): void;
}) {
  const tab = useNavigationStore((s) => s.workItemActivityView);
  const setTab = useNavigationStore((s) => s.setWorkItemActivityView);
  const comments = useInfiniteQuery(workItemCommentsQuery(scope, id, tab === "comments"));
  const updates = useInfiniteQuery(workItemUpdatesQuery(scope, id, tab === "updates"));
  const [, rerender] = useState(0);
  const canSend = commentText.trim() !== "" && !comment.isPending;
  const send = () => {
    if (canSend) comment.mutate(commentText);
  };
  const commentError = errorOf(comment.error);
  return (
    <section className="flex flex-col gap-3">
      <div className="flex gap-4 border-b border-border/80" role="tablist">
        {(
          [
            ["comments", MessageSquare, "workItems.comments"],
            ["updates", History, "workItems.updates"],
          ] as const
        ).map(([value, Icon, key]) => (
          <button
            key={value}
            type="button"
            role="tab"
            aria-selected={tab === value}
            className={cn("flex items-center gap-1 pb-1 text-sm", tab === value && "border-b-2 border-primary font-semibold")}
            onClick={() => {
              setTab(value);
              rerender((n) => n + 1);
            }}
          >
            <Icon className="size-4" />
            {translate(key)}
          </button>
        ))}
      </div>
      {tab === "comments" ? (
        <>
          <form
            className="flex flex-col gap-2"
            onSubmit={(event) => {
              event.preventDefault();
              send();
            }}
          >
            <textarea
              aria-label={translate("workItems.comment")}
              placeholder={translate("workItems.commentPlaceholder")}
              maxLength={COMMENT_LIMIT}
              className="min-h-20 resize-y rounded-md border border-input/80 bg-control p-2 text-sm"
              value={commentText}
              disabled={comment.isPending}
              onChange={(event) => setCommentText(event.target.value)}
              onKeyDown={(event) => {
                if (event.key === "Enter" && event.ctrlKey) {
                  event.preventDefault();
                  send();
                }
              }}
            />
            {commentError && (
              <p role="alert" className="text-xs text-destructive-text">
                {commentError.message}
              </p>
            )}
            <Button type="submit" size="sm" className="self-end" disabled={!canSend}>
              {translate("workItems.post")}
            </Button>
          </form>
          <ul className="flex flex-col gap-3" aria-label={translate("workItems.comments")}>
            {comments.data?.pages
              .flatMap((page) => page.comments)
              .map((entry) => (
                <li key={entry.id} data-comment-id={entry.id} className="flex flex-col gap-1">
                  <div className="flex justify-between text-xs">
                    <strong>{entry.author.displayName}</strong>
                    <span className="text-subtle-foreground">{formatChangedAgo(entry.createdAt)}</span>
                  </div>
                  <WorkItemHtml html={entry.textHtml} />
                </li>
              ))}
          </ul>
          {comments.hasNextPage && (
            <Button variant="outline" size="sm" disabled={comments.isFetchingNextPage} onClick={() => void comments.fetchNextPage()}>
              {translate("workItems.moreComments")}
            </Button>
          )}
        </>
      ) : (
        <>
          <ul className="flex flex-col gap-2" aria-label={translate("workItems.updates")}>
            {updates.data?.pages
              .flatMap((page) => page.updates)
              .map((entry) => (
                <li key={entry.id} data-update-id={entry.id} className="text-sm">
                  <p>{entry.message}</p>
                  <p className="text-xs text-subtle-foreground">
                    {entry.revisedBy.displayName}
                    {!isOpenEndedDate(entry.revisedAt) && <> · {formatChangedAgo(entry.revisedAt)}</>}
                  </p>
                </li>
              ))}
          </ul>
          {updates.hasNextPage && (
            <Button variant="outline" size="sm" disabled={updates.isFetchingNextPage} onClick={() => void updates.fetchNextPage()}>
              {translate("workItems.moreUpdates")}
            </Button>
          )}
        </>
      )}
    </section>
  );
}
