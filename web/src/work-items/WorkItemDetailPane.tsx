import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { ArrowLeft, Undo2 } from "lucide-react";
import { useEffect, useRef } from "react";
import { ApiClient } from "../api/client";
import { commandErrorOf } from "../api/command-error";
import type { RepositoryScopeDto } from "../api/types";
import type { RelationRefDto, WorkItemCommentDto, WorkItemDetailDto } from "../api/work-item-types";
import { QueryKeys } from "../data/query-keys";
import { workItemDetailQuery } from "../data/work-item-queries";
import { translate } from "../i18n/text";
import { Button } from "../ui/button";
import { ColorLabel } from "../ui/color-label";
import { CompactSelect } from "../ui/compact-select";
import { WriteFailure } from "../ui/write-failure";
import { workItemColors } from "./work-item-format";
import { WorkItemActivity } from "./WorkItemActivity";
import { WorkItemFields } from "./WorkItemFields";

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
  const stateError = commandErrorOf(stateChange.error);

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
        {stateError?.code === "WORK_ITEM_REVISION_CONFLICT" ? (
          <p role="alert" className="text-xs text-destructive-text">
            {stateError.message}{" "}
            <Button variant="link" size="sm" className="h-auto p-0" onClick={() => void detail.refetch()}>
              {translate("workItems.loadLatest")}
            </Button>
          </p>
        ) : (
          stateChange.isError && (
            <WriteFailure
              error={stateChange.error}
              reloadLabel={translate("workItems.loadLatest")}
              onReload={() => {
                stateChange.reset();
                void invalidate();
              }}
            />
          )
        )}
      </header>
      <div className="flex flex-col gap-5 p-4">
        {detail.isPending && <p className="text-sm text-subtle-foreground">{translate("workItems.loadingDetail")}</p>}
        {detail.isError && (
          <div role="alert" className="rounded-md border border-destructive/40 p-3 text-sm">
            {commandErrorOf(detail.error)?.message}{" "}
            <Button variant="outline" size="sm" onClick={() => void detail.refetch()}>
              {translate("workItems.retry")}
            </Button>
          </div>
        )}
        {data && <WorkItemFields {...props} data={data} />}
        {data && (
          <WorkItemActivity scope={scope} id={id} comment={comment} commentText={props.commentText} setCommentText={props.setCommentText} />
        )}
      </div>
    </div>
  );
}
