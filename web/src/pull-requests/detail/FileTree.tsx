import { Check, Folder } from "lucide-react";
import { useMemo } from "react";
import { translate } from "../../i18n/text";
import { cn } from "../../ui/cn";
import type { LineCounts } from "./diff-rows";
import { buildFileTree, fileTreeRows } from "./file-tree";
import { CHANGE_TYPE_LABELS } from "./review-labels";
import type { ChangedFileDto } from "../../api/review-types";

export interface FileTreeProps {
  files: readonly ChangedFileDto[];
  selectedPath: string | null;
  viewed: ReadonlySet<string>;
  lineCounts: ReadonlyMap<string, LineCounts>;
  onSelect: (path: string) => void;
}

export function FileTree({ files, selectedPath, viewed, lineCounts, onSelect }: FileTreeProps) {
  const rows = useMemo(() => fileTreeRows(buildFileTree(files)), [files]);
  return (
    <ul aria-label={translate("common.message.changedFiles")} aria-keyshortcuts="J K Space" className="flex flex-col text-sm">
      {rows.map((row) =>
        row.kind === "directory" ? (
          <li key={`d:${row.key}`} style={{ paddingLeft: row.depth * 12 }} className="flex items-center gap-1.5 py-0.5 text-muted-foreground">
            <Folder aria-hidden="true" className="size-3.5 shrink-0" />
            <span className="truncate">{row.name}</span>
          </li>
        ) : (
          <li key={`f:${row.file.path}`} style={{ paddingLeft: row.depth * 12 + 4 }}>
            <button
              type="button"
              data-file-path={row.file.path}
              title={row.file.path}
              aria-pressed={viewed.has(row.file.path)}
              aria-current={row.file.path === selectedPath ? "true" : undefined}
              tabIndex={row.file.path === selectedPath ? 0 : -1}
              onClick={() => onSelect(row.file.path)}
              className={cn(
                "flex w-full items-center gap-1.5 rounded px-1.5 py-0.5 text-left outline-none hover:bg-muted focus-visible:ring-2 focus-visible:ring-ring",
                row.file.path === selectedPath && "bg-primary-tint/10 text-primary-text-strong",
              )}
            >
              <Check aria-hidden="true" className={cn("size-3.5 shrink-0 text-success-text", !viewed.has(row.file.path) && "invisible")} />
              <span className="min-w-0 flex-1 truncate">{row.name}</span>
              <span className="shrink-0 text-xs text-muted-foreground">{translate(CHANGE_TYPE_LABELS[row.file.changeType] ?? CHANGE_TYPE_LABELS.edit)}</span>
              <Counts counts={lineCounts.get(row.file.path)} />
            </button>
          </li>
        ),
      )}
    </ul>
  );
}

function Counts({ counts }: { counts: LineCounts | undefined }) {
  if (!counts) return null;
  return (
    <>
      <span data-testid="file-added-lines" className="shrink-0 font-mono text-xs text-success-text">+{counts.added}</span>
      <span data-testid="file-deleted-lines" className="shrink-0 font-mono text-xs text-destructive-text">-{counts.deleted}</span>
    </>
  );
}
