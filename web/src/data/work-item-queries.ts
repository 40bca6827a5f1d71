import { infiniteQueryOptions, queryOptions } from "@tanstack/react-query";
import { ApiClient } from "../api/client";
import type { RepositoryScopeDto } from "../api/types";
import { QueryKeys } from "./query-keys";
import type { WorkItemAssignmentScope } from "../stores/navigation-store";
import type {
  RelationRefDto,
  WorkItemCommentListDto,
  WorkItemDetailDto,
  WorkItemLinksDto,
  WorkItemListDto,
  WorkItemPreviewDto,
  WorkItemUpdateListDto,
} from "../api/work-item-types";

const FRESH_MS = 30_000;
const KEPT_MS = 300_000;

export const workItemListQuery = (scope: RepositoryScopeDto | null, word: WorkItemAssignmentScope, enabled: boolean) =>
  queryOptions({
    queryKey: QueryKeys.workItems(scope, word),
    queryFn: () => ApiClient.listWorkItems(scope!, word) as Promise<WorkItemListDto>,
    enabled: enabled && scope !== null,
    staleTime: FRESH_MS,
  });

export const workItemDetailQuery = (scope: RepositoryScopeDto, id: number) =>
  queryOptions({
    queryKey: QueryKeys.workItemDetail(scope, id),
    queryFn: () => ApiClient.getWorkItem(scope, id) as Promise<WorkItemDetailDto>,
    staleTime: FRESH_MS,
  });

export const workItemCommentsQuery = (scope: RepositoryScopeDto, id: number, enabled: boolean) =>
  infiniteQueryOptions({
    queryKey: QueryKeys.workItemComments(scope, id),
    queryFn: ({ pageParam }) => ApiClient.listWorkItemComments(scope, id, pageParam) as Promise<WorkItemCommentListDto>,
    initialPageParam: null as string | null,
    getNextPageParam: (last) => last.continuationToken ?? undefined,
    enabled,
  });

export const workItemUpdatesQuery = (scope: RepositoryScopeDto, id: number, enabled: boolean) =>
  infiniteQueryOptions({
    queryKey: QueryKeys.workItemUpdates(scope, id),
    queryFn: ({ pageParam }) => ApiClient.listWorkItemUpdates(scope, id, pageParam) as Promise<WorkItemUpdateListDto>,
    initialPageParam: 0,
    getNextPageParam: (last) => last.nextOffset ?? undefined,
    enabled,
  });

export const workItemLinksQuery = (scope: RepositoryScopeDto, sourceId: number, sourceRevision: number) =>
  infiniteQueryOptions({
    queryKey: QueryKeys.workItemLinks(scope, sourceId, sourceRevision, 0),
    queryFn: ({ pageParam }) =>
      ApiClient.listWorkItemLinks(scope, sourceId, sourceRevision, pageParam) as Promise<WorkItemLinksDto>,
    initialPageParam: 0,
    getNextPageParam: (last) => last.nextOffset ?? undefined,
    staleTime: FRESH_MS,
    gcTime: KEPT_MS,
    retry: false,
  });

export const workItemPreviewQuery = (scope: RepositoryScopeDto, relation: RelationRefDto) =>
  queryOptions({
    queryKey: QueryKeys.workItemLinkPreview(scope, relation.sourceId, relation.sourceRevision, relation.relationIndex),
    queryFn: () => ApiClient.previewWorkItemRelation(scope, relation) as Promise<WorkItemPreviewDto>,
    staleTime: FRESH_MS,
    gcTime: KEPT_MS,
    retry: false,
  });
