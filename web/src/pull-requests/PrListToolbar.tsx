import type { RefObject } from "react";
import type { PrListFilter } from "../api/types";
import { formatLastRefreshed } from "../i18n/relative-time";
import { translate } from "../i18n/text";
import { Button } from "../ui/button";
import { CreatePrButton } from "../ui/create-pr-button";
import { PR_FILTER_TABS } from "../ui/pr-format";
import { RefreshButton } from "../ui/refresh-button";
import { FilterTabsList, FilterTabsTrigger, tabId, tabPanelId } from "../ui/tabs";
import type { TabView } from "./tab-view";

export interface PrListToolbarProps {
  // Names the tabs and their panels, which the list draws itself.
  tabsId: string;
  tab: PrListFilter;
  tabs: readonly TabView[];
  repository: { repoId: string; name: string } | null;
  canSelect: boolean;
  showSelect: boolean;
  selectRef: RefObject<HTMLButtonElement | null>;
  onSelect: () => void;
  refreshing: boolean;
  refreshDisabled: boolean;
  onRefresh: () => void;
}

// The tabs with their counts, and what acts on the lists: create, select for a batch, refresh.
export function PrListToolbar({ tabsId, tab, tabs, repository, canSelect, showSelect, selectRef, onSelect, refreshing, refreshDisabled, onRefresh }: PrListToolbarProps) {
  const current = tabs[Math.max(0, PR_FILTER_TABS.findIndex((t) => t.filter === tab))];
  return (
    <div tabIndex={-1} data-batch-toolbar className="flex flex-wrap items-center gap-3 outline-none">
      <FilterTabsList>
        {PR_FILTER_TABS.map(({ filter, label }, index) => {
          const state = tabs[index];
          const countLabel = translate("common.message.valueValue", { p0: translate(label), p1: state.count });
          const staleCount = translate("repository.staleCount");
          return (
            <FilterTabsTrigger
              key={filter}
              value={filter}
              id={tabId(tabsId, filter)}
              aria-controls={tabPanelId(tabsId, filter)}
              count={state.count}
              countLabel={countLabel}
              selected={filter === tab}
              aria-label={state.stale ? `${countLabel} ${staleCount}` : countLabel}
              suffix={
                state.stale ? (
                  <span data-testid="pr-tab-stale" className="text-[10px] font-semibold text-warning-text">
                    {staleCount}
                  </span>
                ) : undefined
              }
            >
              {translate(label)}
            </FilterTabsTrigger>
          );
        })}
      </FilterTabsList>
      <div className="ml-auto flex items-center gap-3">
        <span className="text-xs text-subtle-foreground">{formatLastRefreshed(current.updatedAt)}</span>
        <CreatePrButton origin={repository ? "repository_list" : "project_list"} repoId={repository?.repoId ?? null} />
        {showSelect && (
          <Button ref={selectRef} variant="outline" size="sm" data-batch-toolbar disabled={!canSelect} onClick={onSelect}>
            {translate("common.message.selectPrs")}
          </Button>
        )}
        <RefreshButton
          label={translate("common.message.refreshPrList")}
          visibleLabel={translate("common.message.refresh")}
          refreshing={refreshing}
          disabled={refreshDisabled}
          onClick={onRefresh}
        />
      </div>
    </div>
  );
}
