import type { BadgeVariant } from "./badge";
import type { PrBuildStatus, PrListItemDto } from "../api/types";
import { translate } from "../i18n/text";

export { PR_FILTER_TABS, type PrFilterTab } from "../data/pr-filter-tabs";

export const BUILD_BADGES: Readonly<Record<PrBuildStatus, { variant: BadgeVariant; label: string }>> = {
  succeeded: { variant: "success", label: "common.message.buildSucceeded" },
  failed: { variant: "failure", label: "common.message.buildFailed" },
  in_progress: { variant: "running", label: "common.message.buildRunning" },
  none: { variant: "outline", label: "common.message.noBuild" },
};

export function buildBadge(status: string): { variant: BadgeVariant; label: string } {
  return BUILD_BADGES[status as PrBuildStatus] ?? BUILD_BADGES.none;
}

export function prKey(item: Pick<PrListItemDto, "repoId" | "id">): string {
  return `${item.repoId}:${item.id}`;
}

// A list's keys and where each one stands. A list of thousands is read by several views at
// once (its window of cards, its keyboard, its focus), each for a key at a time: the keys are
// made once per list, and the lookup by key only when something first asks for it.
export interface PrKeyIndex {
  keyAt(index: number): string;
  indexOf(key: string): number | undefined;
}

const keyIndexes = new WeakMap<readonly PrListItemDto[], PrKeyIndex>();

export function prKeyIndex(items: readonly PrListItemDto[]): PrKeyIndex {
  let index = keyIndexes.get(items);
  if (index === undefined) {
    const keys = items.map(prKey);
    let positions: Map<string, number> | null = null;
    index = {
      keyAt: (at) => keys[at],
      indexOf(key) {
        positions ??= new Map(keys.map((k, at) => [k, at]));
        return positions.get(key);
      },
    };
    keyIndexes.set(items, index);
  }
  return index;
}

export function authorInitials(name: string): string {
  const words = name.trim().split(/\s+/u).filter((word) => word !== "");
  if (words.length === 0) return "?";
  if (words.length === 1) return [...words[0]].slice(0, 2).join("").toUpperCase();
  return ([...words[0]][0] + [...words[words.length - 1]][0]).toUpperCase();
}

export function repositoryLabel(item: Pick<PrListItemDto, "repositoryName" | "repoId">): string {
  return item.repositoryName.trim() || item.repoId.trim() || translate("pr.unknownRepository");
}
