import { useInfiniteQuery } from "@tanstack/react-query";
import { History, MessageSquare } from "lucide-react";
import { useState } from "react";
import type { RepositoryScopeDto } from "../api/types";
import { workItemCommentsQuery, workItemUpdatesQuery } from "../data/work-item-queries";
import { translate } from "../i18n/text";
import { useNavigationStore } from "../stores/navigation-store";
import { Button } from "../ui/button";
import { cn } from "../ui/cn";
import { WriteFailure } from "../ui/write-failure";
import { formatChangedAgo } from "../i18n/relative-time";
import { isOpenEndedDate } from "./work-item-format";
import { WorkItemHtml } from "./WorkItemHtml";

const COMMENT_LIMIT = 10_000;

export function WorkItemActivity({
  scope,
  id,
  comment,
  commentText,
  setCommentText,
}: {
  scope: RepositoryScopeDto;
  id: number;
  comment: { mutate(text: string): void; reset(): void; isPending: boolean; error: unknown };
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
            {comment.error !== null && (
              <WriteFailure
                error={comment.error}
                reloadLabel={translate("workItems.loadLatest")}
                onReload={() => {
                  comment.reset();
                  void comments.refetch();
                }}
              />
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
