// The work item payloads as the back end writes them.

export interface IdentityDto {
  displayName: string;
  uniqueName: string | null;
}

export interface WorkItemStateOptionDto {
  workItemType: string;
  typeColor: string;
  name: string;
  color: string;
  category: string;
}

export interface WorkItemSummaryDto {
  id: number;
  rev: number;
  title: string;
  workItemType: string;
  typeColor: string;
  state: string;
  stateColor: string;
  stateCategory: string;
  assignedTo: IdentityDto | null;
  priority: number | null;
  severity: string | null;
  effort: number | null;
  dueDate: string | null;
  iterationPath: string | null;
  changedAt: string;
  webUrl: string;
}

export interface WorkItemListDto {
  items: WorkItemSummaryDto[];
  stateOptions: WorkItemStateOptionDto[];
  truncated: boolean;
  fetchedAt: string;
  stale: boolean;
}

export interface WorkItemRelationDto {
  index: number;
  relationType: string;
  label: string;
  targetId: number | null;
}

export interface WorkItemDetailDto extends WorkItemSummaryDto {
  descriptionHtml: string;
  acceptanceCriteriaHtml: string;
  contentTruncated: boolean;
  reason: string | null;
  areaPath: string | null;
  createdBy: IdentityDto | null;
  createdAt: string;
  tags: string[];
  storyPoints: number | null;
  availableStates: WorkItemStateOptionDto[];
  relations: WorkItemRelationDto[];
}

export interface WorkItemCommentDto {
  id: number;
  textHtml: string;
  author: IdentityDto;
  createdAt: string;
}

export interface WorkItemCommentListDto {
  comments: WorkItemCommentDto[];
  continuationToken: string | null;
}

export interface WorkItemUpdateDto {
  id: number;
  revisedBy: IdentityDto;
  revisedAt: string;
  message: string;
}

export interface WorkItemUpdateListDto {
  updates: WorkItemUpdateDto[];
  nextOffset: number | null;
}

export interface WorkItemPreviewSummaryDto {
  id: number;
  title: string;
  workItemType: string;
  typeColor: string;
  state: string;
  stateColor: string;
  assignedTo: IdentityDto | null;
  changedAt: string;
}

export type WorkItemLinkStatus = "ready" | "unavailable" | "different_project" | "unsupported";

export interface WorkItemLinkRowDto {
  relationIndex: number;
  relationType: string;
  label: string;
  targetId: number | null;
  kind: "work_item" | "external";
  status: WorkItemLinkStatus;
  summary: WorkItemPreviewSummaryDto | null;
  canOpenExternal: boolean;
}

export interface WorkItemPreviewDto {
  summary: WorkItemPreviewSummaryDto;
  descriptionText: string;
  truncated: boolean;
}

export interface WorkItemLinksDto {
  sourceRevision: number;
  rows: WorkItemLinkRowDto[];
  nextOffset: number | null;
}

export interface RelationRefDto {
  sourceId: number;
  sourceRevision: number;
  relationIndex: number;
}
