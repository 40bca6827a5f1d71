import { useQueryClient } from "@tanstack/react-query";
import type { RepositoryScopeDto } from "../api/types";
import type { RelationRefDto, WorkItemDetailDto } from "../api/work-item-types";
import { QueryKeys } from "../data/query-keys";
import { translate } from "../i18n/text";
import { formatChangedAgo } from "../i18n/relative-time";
import { WorkItemHtml } from "./WorkItemHtml";
import { WorkItemLinks } from "./WorkItemLinks";

function Field({ label, value }: { label: string; value: string }) {
  return (
    <div className="min-w-0">
      <dt className="text-xs text-subtle-foreground">{label}</dt>
      <dd className="truncate text-sm">{value}</dd>
    </div>
  );
}

export interface WorkItemFieldsProps {
  scope: RepositoryScopeDto;
  data: WorkItemDetailDto;
  pendingKey: string | null;
  onOpenRelation(relation: RelationRefDto, index: number): void;
}

// The fields, texts and links of a loaded work item.
export function WorkItemFields({ scope, data, pendingKey, onOpenRelation }: WorkItemFieldsProps) {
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
