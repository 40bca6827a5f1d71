import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { errorText } from "../../api/command-error";
import { QueryKeys } from "../../data/query-keys";
import { lazyText, pluralText, translate, type LazyText } from "../../i18n/text";
import { Badge } from "../../ui/badge";
import { Button } from "../../ui/button";
import { cn } from "../../ui/cn";
import { RefreshButton } from "../../ui/refresh-button";
import { useOnScreenContext } from "../../ui/on-screen";
import { Skeleton } from "../../ui/skeleton";
import { formatLastRefreshed } from "../../i18n/relative-time";
import { prThreadsQuery, type PrPlace } from "../../data/pr-detail-queries";
import { isSystemKind, ThreadComment } from "./ThreadComment";
import { ThreadReplyForm } from "./ThreadReplyForm";
import { THREAD_STATUS_LABELS } from "./review-labels";
import type { PrThreadDto } from "../../api/review-types";
import { useDocumentVisible } from "../use-document-visible";

export interface RefreshRequest {
  id: number;
  contextKey: string;
  label: string;
}

export interface ThreadListProps {
  accountId: string | null;
  place: PrPlace;
  contextKey: string;
  refreshRequest: RefreshRequest | null;
  onRefreshRequest: (label: string) => void;
  onAnnounce: (text: LazyText) => void;
}

const MANUAL_REFRESH_GAP_MS = 1_000;

function mutedThread(thread: PrThreadDto): boolean {
  return thread.comments.length > 0 && thread.comments.every((comment) => isSystemKind(comment.kind));
}

export function ThreadList({ accountId, place, contextKey, refreshRequest, onRefreshRequest, onAnnounce }: ThreadListProps) {
  const client = useQueryClient();
  const visible = useDocumentVisible();
  const threads = useQuery(prThreadsQuery(accountId, place, visible));
  const [openThread, setOpenThread] = useState<number | null>(null);
  const [postRefreshFailure, setPostRefreshFailure] = useState<LazyText | null>(null);
  const onScreen = useOnScreenContext();
  const manual = useRef({ running: false, last: 0 });
  const applied = useRef<number | null>(null);

  useEffect(() => {
    setOpenThread(null);
    setPostRefreshFailure(null);
  }, [contextKey]);

  const refetch = threads.refetch;
  useEffect(() => {
    if (!refreshRequest || applied.current === refreshRequest.id || refreshRequest.contextKey !== contextKey) return;
    applied.current = refreshRequest.id;
    const stillCurrent = onScreen.capture();
    void refetch().then((result) => {
      if (!stillCurrent()) return;
      if (result.isError) {
        const text = lazyText("common.message.valuePostedButListRefreshFailedPleaseRefreshAgain", { p0: lazyText(refreshRequest.label) });
        setPostRefreshFailure(text);
        onAnnounce(text);
      } else setPostRefreshFailure(null);
    });
  }, [refreshRequest, contextKey, refetch, onAnnounce, onScreen]);

  const refreshByHand = async () => {
    const now = Date.now();
    if (manual.current.running || now - manual.current.last < MANUAL_REFRESH_GAP_MS) return;
    manual.current = { running: true, last: now };
    const stillCurrent = onScreen.capture();
    const result = await refetch();
    manual.current.running = false;
    if (!stillCurrent()) return;
    if (result.isError) onAnnounce(lazyText("common.message.couldNotRefreshCommentsKeepingThePreviousContent"));
    else {
      setPostRefreshFailure(null);
      onAnnounce(lazyText("common.message.commentsRefreshed"));
    }
  };

  const focusReplyButton = (threadId: number) =>
    requestAnimationFrame(() => document.querySelector<HTMLElement>(`[aria-controls='thread-reply-${threadId}']`)?.focus());
  const list = threads.data?.threads ?? [];
  const commentCount = list.reduce((sum, thread) => sum + thread.comments.length, 0);
  const failure = postRefreshFailure ? translate(postRefreshFailure.key, postRefreshFailure.args) : threads.isError ? errorText(threads.error) : null;

  return (
    <section aria-labelledby="pr-threads-heading" className="flex flex-col gap-3">
      <div className="flex items-start gap-3">
        <div className="flex-1">
          <h2 id="pr-threads-heading" className="text-sm font-semibold">
            {pluralText("pr.commentCount", commentCount)}
          </h2>
          <p className="text-xs text-subtle-foreground">
            {formatLastRefreshed(threads.data?.fetchedAt)}
          </p>
        </div>
        <RefreshButton
          label={translate("common.message.refreshComments")}
          visibleLabel={translate("common.message.refresh")}
          refreshing={threads.isFetching}
          disabled={threads.isFetching}
          onClick={() => void refreshByHand()}
        />
      </div>
      {threads.isPending && threads.fetchStatus !== "idle" && (
        <div role="status" aria-label={translate("common.message.loadingComments")} className="flex flex-col gap-2">
          <Skeleton className="h-14 w-full" />
          <Skeleton className="h-14 w-full" />
        </div>
      )}
      {failure !== null && (
        <div
          role="alert"
          className={cn("flex items-center gap-3 text-sm", postRefreshFailure ? "text-warning-text-strong" : "text-destructive-text")}
        >
          <span className="flex-1">{failure}</span>
          <Button variant="outline" size="sm" onClick={() => void refreshByHand()}>
            {translate("common.message.retry")}
          </Button>
        </div>
      )}
      {threads.isSuccess && failure === null && list.length === 0 && (
        <p className="text-sm text-subtle-foreground">{translate("common.message.noCommentsYet")}</p>
      )}
      {list.length > 0 && (
        <ol aria-label={translate("common.message.prCommentThreads")} className="flex flex-col gap-2">
          {list.map((thread) => (
            <li key={thread.id} className={cn("flex flex-col gap-2 rounded-lg border border-border p-3", mutedThread(thread) && "bg-muted/50 opacity-80")}>
              <Badge variant="outline" className="self-end">
                {translate(THREAD_STATUS_LABELS[thread.status] ?? THREAD_STATUS_LABELS.unknown)}
              </Badge>
              <ul className="flex flex-col gap-2">
                {thread.comments.map((comment) => (
                  <ThreadComment key={comment.id} comment={comment} />
                ))}
              </ul>
              {thread.replyAllowed && (
                <Button
                  variant="ghost"
                  size="sm"
                  className="self-start"
                  aria-expanded={openThread === thread.id}
                  aria-controls={`thread-reply-${thread.id}`}
                  onClick={() => setOpenThread((open) => (open === thread.id ? null : thread.id))}
                >
                  {translate("common.message.reply")}
                </Button>
              )}
              {openThread === thread.id && (
                <ThreadReplyForm
                  place={place}
                  thread={thread}
                  contextKey={contextKey}
                  onReload={() => void refetch()}
                  onStaleContext={(stale) => {
                    const [account, org, repoId, prId] = JSON.parse(stale) as [string, string, string, number];
                    void client.invalidateQueries({ queryKey: QueryKeys.prThreads(account, org, repoId, prId), refetchType: "none" });
                  }}
                  onPosted={() => onRefreshRequest("common.message.reply")}
                  onClose={() => {
                    setOpenThread(null);
                    focusReplyButton(thread.id);
                  }}
                  onAnnounce={onAnnounce}
                />
              )}
            </li>
          ))}
        </ol>
      )}
    </section>
  );
}
