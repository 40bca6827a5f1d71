import type { PrListItemDto } from "../api/types";
import { translate } from "../i18n/text";
import { Skeleton } from "../ui/skeleton";
import { PullRequestCard } from "./PullRequestCard";
import { prKey } from "../ui/pr-format";

export interface PullRequestListProps {
  label: string;
  items: readonly PrListItemDto[];
  loading: boolean;
  errorText: string | null;
  emptyText: string;
  showReviewRequest: boolean;
  showRepository: boolean;
  activeKey: string | null;
  onActiveKey: (key: string) => void;
  onOpen: (item: PrListItemDto) => void;
  selection?: { isSelected: (item: PrListItemDto) => boolean; onToggle: (item: PrListItemDto) => void };
}

export function PullRequestList({ label, items, loading, errorText, emptyText, showReviewRequest, showRepository, activeKey, onActiveKey, onOpen, selection }: PullRequestListProps) {
  if (loading) {
    return (
      <div role="status" aria-label={translate("common.message.loadingPrs")} className="flex flex-col gap-2">
        {[0, 1, 2, 3].map((bar) => (
          <Skeleton key={bar} className="h-16 w-full" />
        ))}
      </div>
    );
  }
  if (errorText !== null) {
    return (
      <p role="alert" className="rounded-lg border border-destructive-tint/30 bg-destructive-tint/10 px-3 py-2 text-sm text-destructive-text-strong">
        {errorText}
      </p>
    );
  }
  if (items.length === 0) {
    return <p className="py-12 text-center text-sm text-subtle-foreground">{emptyText}</p>;
  }
  const tabbableKey = activeKey ?? prKey(items[0]);
  return (
    <ul aria-label={label} className="flex flex-col gap-2">
      {items.map((item) => {
        const key = prKey(item);
        return (
          <PullRequestCard
            key={key}
            item={item}
            active={key === activeKey}
            tabbable={key === tabbableKey}
            showReviewRequest={showReviewRequest}
            showRepository={showRepository}
            onFocusItem={onActiveKey}
            onOpen={onOpen}
            selection={selection && { selected: selection.isSelected(item), onToggle: selection.onToggle }}
          />
        );
      })}
    </ul>
  );
}
