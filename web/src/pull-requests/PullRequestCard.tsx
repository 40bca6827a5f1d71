import { GitBranch } from "lucide-react";
import { memo, useId } from "react";
import type { PrListItemDto } from "../api/types";
import { useLocale } from "../i18n/locale-store";
import { translate } from "../i18n/text";
import { Badge } from "../ui/badge";
import { cn } from "../ui/cn";
import { formatRelativeAge } from "../i18n/relative-time";
import { authorInitials, buildBadge, prKey, repositoryLabel } from "../ui/pr-format";

export interface PullRequestCardProps {
  item: PrListItemDto;
  // Its place in the whole list, which the page may hold only part of.
  index: number;
  count: number;
  // Where a windowed list places it; a list drawn whole leaves it in the flow.
  top?: number;
  measureRef?: (element: HTMLElement | null) => void;
  active: boolean;
  tabbable: boolean;
  showReviewRequest: boolean;
  showRepository: boolean;
  onFocusItem: (key: string) => void;
  onOpen: (item: PrListItemDto) => void;
  // While pull requests are being picked for a batch approval: whether this one is; else null.
  selected: boolean | null;
  onToggle?: (item: PrListItemDto) => void;
}

export function cardAccessibleName(item: PrListItemDto, showRepository: boolean, showReviewRequest: boolean): string {
  const base = showRepository
    ? translate("pr.cardAccessibleName", { p0: item.id, p1: item.title, p2: repositoryLabel(item) })
    : `PR #${item.id} ${item.title}`;
  return showReviewRequest && item.awaitingMyVote ? base + translate("common.message.reviewRequested") : base;
}

export const PullRequestCard = memo(function PullRequestCard({
  item,
  index,
  count,
  top,
  measureRef,
  active,
  tabbable,
  showReviewRequest,
  showRepository,
  onFocusItem,
  onOpen,
  selected,
  onToggle,
}: PullRequestCardProps) {
  // Drawn again only when its own props change: the language is not one of them.
  useLocale();
  const key = prKey(item);
  const build = buildBadge(item.buildStatus);
  const repository = repositoryLabel(item);
  const titleId = useId();
  return (
    // A list item named by its title; the open control covers the card and the checkbox sits
    // beside it, above it, so that neither control holds the other.
    <li
      ref={measureRef}
      data-index={index}
      aria-labelledby={titleId}
      aria-posinset={index + 1}
      aria-setsize={count}
      style={top === undefined ? undefined : { transform: `translateY(${top}px)` }}
      className={cn(
        "flex flex-col gap-2 rounded-xl border border-card-border bg-card p-3 shadow-xs",
        top === undefined ? "relative" : "absolute inset-x-0 top-0",
        active && "border-primary-highlight/60",
      )}
    >
      <button
        type="button"
        tabIndex={tabbable ? 0 : -1}
        data-pr-key={key}
        aria-keyshortcuts="Enter"
        aria-label={cardAccessibleName(item, showRepository, showReviewRequest)}
        aria-current={active ? "true" : undefined}
        onClick={() => onOpen(item)}
        onKeyDown={(event) => {
          if (event.key !== "Enter" && event.key !== " ") return;
          event.preventDefault();
          // The window's Enter handler would open it a second time.
          event.stopPropagation();
          onOpen(item);
        }}
        onFocus={() => onFocusItem(key)}
        className="absolute inset-0 cursor-pointer rounded-xl outline-none focus-visible:ring-2 focus-visible:ring-ring"
      />
      <div className="flex items-start gap-2">
        {selected !== null && (
          <input
            type="checkbox"
            className="relative z-10 mt-0.5 size-4 shrink-0 cursor-pointer accent-primary disabled:cursor-default"
            checked={selected}
            disabled={item.status !== "active"}
            aria-label={translate("common.message.selectValuePrValueValue", { p0: showRepository ? repository : item.repoId, p1: item.id, p2: item.title })}
            onKeyDown={(event) => event.stopPropagation()}
            onChange={() => onToggle?.(item)}
          />
        )}
        <span className="shrink-0 font-mono text-xs text-subtle-foreground">#{item.id}</span>
        <span id={titleId} className="min-w-0 flex-1 text-sm font-semibold leading-tight">
          {item.title}
        </span>
        <span className="flex shrink-0 items-center gap-1.5">
          {showReviewRequest && item.awaitingMyVote && (
            <Badge variant="attention">{translate("common.message.reviewRequestedVariant2")}</Badge>
          )}
          <Badge variant={build.variant}>{translate(build.label)}</Badge>
        </span>
      </div>
      <div className="flex flex-wrap items-center gap-x-3 gap-y-1 text-xs text-muted-foreground">
        {showRepository && (
          // Above the open control, so that the pointer reaches its tooltip with the whole name.
          <span className="relative z-10 max-w-48 truncate font-medium" title={repository}>
            {repository}
          </span>
        )}
        <span className="flex items-center gap-1.5">
          <span
            aria-hidden="true"
            className="flex size-5 items-center justify-center rounded-full bg-secondary text-[9px] font-semibold text-secondary-foreground"
          >
            {authorInitials(item.author)}
          </span>
          {item.author}
        </span>
        <span className="flex min-w-0 items-center gap-1 font-mono">
          <GitBranch aria-hidden="true" className="size-3 shrink-0" />
          <span className="truncate">{`${item.sourceBranch} → ${item.targetBranch}`}</span>
        </span>
        <span>
          {translate("common.message.approve")} {item.approvedCount} {translate("common.message.total")} {item.reviewerCount}
        </span>
        <span className="ml-auto">{formatRelativeAge(item.createdAt)}</span>
      </div>
    </li>
  );
});
