import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { ArrowLeft, ExternalLink, GitBranch } from "lucide-react";
import { useCallback, useEffect, useRef, useState } from "react";
import { ApiClient } from "../../api/client";
import { errorText } from "../../api/command-error";
import { QueryKeys } from "../../data/query-keys";
import { useLocale } from "../../i18n/locale-store";
import { lazyText, resolveText, translate, type LazyText } from "../../i18n/text";
import { useWorkspaceStore } from "../../stores/workspace-store";
import { Badge } from "../../ui/badge";
import { Button } from "../../ui/button";
import { OnScreenContext, useOnScreen } from "../../ui/on-screen";
import { Skeleton } from "../../ui/skeleton";
import { buildBadge, repositoryLabel } from "../../ui/pr-format";
import { ANNOUNCE_DEBOUNCE_MS } from "../use-announcer";
import { CommentBox } from "./CommentBox";
import { CompletionDialog } from "./CompletionDialog";
import { CompletionStatusLine } from "./CompletionStatusLine";
import { accountQuery } from "../../data/account-queries";
import { prDetailQuery, prReadinessQuery, type PrPlace } from "../../data/pr-detail-queries";
import { readinessView } from "./readiness";
import { APPROVED_CODE } from "./review-labels";
import type { PrDetailDto } from "../../api/review-types";
import { ReviewActionBar } from "./ReviewActionBar";
import { ReviewerList } from "./ReviewerList";
import { ReviewFiles } from "./ReviewFiles";
import { ThreadList, type RefreshRequest } from "./ThreadList";
import { approveKeyHint } from "./VoteButtons";
import { useCompletion } from "./use-completion";
import { useVote } from "./use-vote";

export interface PullRequestDetailViewProps {
  prId: number;
  repoId: string;
  project: string;
  onBack: () => void;
  onApproved: () => Promise<void>;
  onCompleted: () => Promise<void>;
  announcement: LazyText | string | null;
  onAnnounce: (text: LazyText) => void;
}

function useDebouncedAnnouncer(onAnnounce: (text: LazyText) => void) {
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => void (timer.current !== null && clearTimeout(timer.current)), []);
  return useCallback(
    (text: LazyText) => {
      if (timer.current !== null) clearTimeout(timer.current);
      timer.current = setTimeout(() => onAnnounce(text), ANNOUNCE_DEBOUNCE_MS);
    },
    [onAnnounce],
  );
}

export function PullRequestDetailView(props: PullRequestDetailViewProps) {
  useLocale();
  const org = useWorkspaceStore((s) => s.org) ?? "";
  const place: PrPlace = { org, project: props.project, repoId: props.repoId, prId: props.prId };
  const detail = useQuery(prDetailQuery(place));

  if (detail.isPending && detail.fetchStatus !== "idle") {
    return (
      <div role="status" aria-label={translate("common.message.loadingPrDetails")} className="flex flex-col gap-3">
        <Skeleton className="h-8 w-2/3" />
        <Skeleton className="h-5 w-1/2" />
        <Skeleton className="h-32 w-full" />
      </div>
    );
  }
  if (!detail.data) {
    return (
      <div className="flex flex-col items-start gap-3">
        <BackButton onBack={props.onBack} />
        <p role="alert" className="text-sm text-destructive-text">
          {detail.error ? errorText(detail.error) : translate("errors.UNKNOWN")}
        </p>
      </div>
    );
  }
  return <LoadedDetail {...props} place={place} detail={detail.data} />;
}

function BackButton({ onBack }: { onBack: () => void }) {
  return (
    <Button variant="ghost" size="sm" aria-label={translate("common.message.backToList")} onClick={onBack}>
      <ArrowLeft aria-hidden="true" className="size-4" />
      {translate("common.message.list")}
    </Button>
  );
}

// Reads the detail past the back end's cache once per `marker`, while `wanted` holds.
function useFreshReload(place: PrPlace, wanted: boolean, marker: string) {
  const client = useQueryClient();
  const done = useRef<string | null>(null);
  useEffect(() => {
    if (!wanted) {
      done.current = null;
      return;
    }
    if (done.current === marker) return;
    done.current = marker;
    let current = true;
    ApiClient.getPullRequestFresh(place.org, place.repoId, place.prId)
      .then((fresh) => current && client.setQueryData(QueryKeys.prDetail(place.org, place.repoId, place.prId), fresh as PrDetailDto))
      .catch(() => {});
    return () => void (current = false);
  }, [wanted, marker, client, place.org, place.repoId, place.prId]);
}

function LoadedDetail({ place, detail, onBack, onApproved, onCompleted, announcement, onAnnounce }: PullRequestDetailViewProps & { place: PrPlace; detail: PrDetailDto }) {
  const client = useQueryClient();
  const account = useQuery(accountQuery);
  const accountId = account.data?.id ?? null;
  const announceLater = useDebouncedAnnouncer(onAnnounce);
  const threadContext = JSON.stringify([accountId, place.org, place.repoId, place.prId]);
  const completionContext = JSON.stringify([accountId, place.org, place.project, place.repoId, place.prId]);
  const onScreen = useOnScreen(completionContext);
  const myVote = detail.myVote ?? 0;

  const readiness = useQuery(prReadinessQuery(accountId, place, detail));
  const completion = useCompletion(place, onScreen, detail, onCompleted);
  const vote = useVote(place, onScreen, myVote, onApproved);
  const shownReadiness = readinessView({
    completionUnknown: completion.unknown,
    accountLoading: account.isPending,
    accountId,
    detail,
    queryPending: readiness.isPending && readiness.fetchStatus !== "idle",
    queryFailed: readiness.isError,
    answer: readiness.data,
  });

  const placeKey = `${place.org}\n${place.repoId}\n${place.prId}`;
  useFreshReload(place, detail.status === "active" && !detail.isDraft && !detail.sourceCommitId, placeKey);
  const staleSource = readiness.data?.blockers.some((blocker) => blocker.kind === "stale_source_commit") ?? false;
  useFreshReload(place, staleSource, `${placeKey}\n${detail.sourceCommitId ?? ""}\n${readiness.data?.checkedAt ?? ""}`);

  const [refreshRequest, setRefreshRequest] = useState<RefreshRequest | null>(null);
  const requestThreadRefresh = useCallback(
    (label: string) => setRefreshRequest((previous) => ({ id: (previous?.id ?? 0) + 1, contextKey: threadContext, label })),
    [threadContext],
  );
  const comment = useMutation({
    mutationFn: (content: string) => ApiClient.commentPullRequest(place.org, place.repoId, place.prId, content),
    onSuccess: () => {
      void client.invalidateQueries({ queryKey: QueryKeys.prDetail(place.org, place.repoId, place.prId) });
      requestThreadRefresh("common.message.comments");
    },
  });
  const resetComment = comment.reset;
  useEffect(() => resetComment(), [completionContext, resetComment]);

  // The same keys send a comment inside the comment box: outside it they approve only once the
  // focus is on Approve. The first press takes the focus there and says so; the second approves.
  const approveShortcut = () => {
    if (vote.busy()) return;
    if (myVote === APPROVED_CODE) return onAnnounce(lazyText("common.message.alreadyApproved"));
    const approve = document.querySelector<HTMLButtonElement>("[data-approve-button]");
    if (approve === null || approve.disabled) return;
    if (document.activeElement === approve) return void vote.vote("approved");
    approve.focus();
    approve.scrollIntoView?.({ block: "nearest" });
    onAnnounce(lazyText("common.message.pressValueAgainToApprove", { p0: approveKeyHint() }));
  };

  const build = buildBadge(detail.buildStatus);
  return (
    // The room below lets the bar that sticks to the bottom settle under the last line, not over it.
    <OnScreenContext value={onScreen}>
    <div className="flex flex-col gap-4 pb-6">
      {/* The build badge and the link share the back button's row, so the title has the full width. */}
      <header className="flex min-w-0 flex-col items-start gap-1">
        <div className="flex w-full flex-wrap items-center gap-2">
          <BackButton onBack={onBack} />
          <div className="ml-auto flex items-center gap-2">
            <Badge variant={build.variant}>{translate(build.label)}</Badge>
            <Button variant="link" size="sm" onClick={() => void ApiClient.openExternal(detail.webUrl).catch(() => {})}>
              <ExternalLink aria-hidden="true" className="size-3.5" />
              {translate("common.message.openInAzureDevops")}
            </Button>
          </div>
        </div>
        <p className="text-xs text-muted-foreground">{`${detail.project} / ${repositoryLabel(detail)}`}</p>
        <h1 tabIndex={-1} data-pr-detail-id={detail.id} data-pr-repo-id={detail.repoId} className="max-w-full break-words text-lg font-semibold outline-none">
          {`#${detail.id} ${detail.title}`}
        </h1>
        <p className="flex flex-wrap items-center gap-1.5 text-xs text-muted-foreground">
          <GitBranch aria-hidden="true" className="size-3.5" />
          <span className="font-mono">{`${detail.sourceBranch} → ${detail.targetBranch}`}</span>
          <span>{detail.author}</span>
        </p>
      </header>
      <p className="whitespace-pre-wrap text-sm">{detail.description || translate("common.message.noDescription")}</p>
      <ReviewerList reviewers={detail.reviewers} />
      <CompletionStatusLine completion={completion} failures={false} />
      <ReviewFiles place={place} onBack={onBack} onApproveShortcut={approveShortcut} onAnnounce={onAnnounce} announceLater={announceLater} />
      {place.org !== "" && (
        <ThreadList
          accountId={accountId}
          place={place}
          contextKey={threadContext}
          refreshRequest={refreshRequest}
          onRefreshRequest={requestThreadRefresh}
          onAnnounce={onAnnounce}
        />
      )}
      <CommentBox
        contextKey={completionContext}
        pending={comment.isPending}
        error={comment.isError ? comment.error : null}
        onReload={() => {
          comment.reset();
          void client.invalidateQueries({ queryKey: QueryKeys.prThreads(accountId ?? "", place.org, place.repoId, place.prId) });
        }}
        onSubmit={async (content) => void (await comment.mutateAsync(content))}
        onAnnounce={onAnnounce}
      />
      <p className="text-xs text-subtle-foreground">{translate("common.message.jKFilesHunksSpaceViewedCtrlCmdEnterApproveEscList")}</p>
      <ReviewActionBar
        myVote={myVote}
        active={detail.status === "active"}
        vote={vote}
        readiness={shownReadiness}
        onCheckAgain={() => void readiness.refetch()}
        completion={completion}
      />
      <div role="status" aria-live="polite" aria-atomic="true" data-testid="pr-detail-announcement" className="sr-only">
        {typeof announcement === "string" ? announcement : resolveText(announcement)}
      </div>
      <CompletionDialog completion={completion} detail={detail} />
    </div>
    </OnScreenContext>
  );
}
