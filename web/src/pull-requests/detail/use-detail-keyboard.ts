import { useEffect, useRef } from "react";
import { lazyText, type LazyText } from "../../i18n/text";
import { isApproveShortcut, isDetailShortcut } from "./detail-keys";
import type { ChangedFileDto } from "../../api/review-types";

export interface DetailKeyActions {
  files: readonly ChangedFileDto[];
  selectedPath: string | null;
  hunkCount: number;
  activeHunk: number;
  onBack: () => void;
  onApproveShortcut: () => void;
  selectPath: (path: string) => void;
  setActiveHunk: (index: number) => void;
  toggleViewed: () => void;
  announceLater: (text: LazyText) => void;
}

const clamp = (value: number, last: number) => Math.min(last, Math.max(0, value));

// One window handler for the whole detail; it reads the latest state through a ref.
export function useDetailKeyboard(actions: DetailKeyActions) {
  const latest = useRef(actions);
  latest.current = actions;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const a = latest.current;
      if (isApproveShortcut(event)) {
        event.preventDefault();
        a.onApproveShortcut();
        return;
      }
      if (!isDetailShortcut(event)) return;
      const key = event.key.toLowerCase();
      if (key === "escape") {
        event.preventDefault();
        a.onBack();
      } else if ((key === "j" || key === "k") && a.files.length > 0) {
        event.preventDefault();
        const at = a.files.findIndex((file) => file.path === a.selectedPath);
        const next = a.files[clamp(at + (key === "j" ? 1 : -1), a.files.length - 1)];
        a.selectPath(next.path);
        a.announceLater(lazyText("common.message.valueSelected", { p0: next.path }));
        const row = [...document.querySelectorAll<HTMLElement>("[data-file-path]")].find((el) => el.dataset.filePath === next.path);
        row?.focus();
        row?.scrollIntoView?.({ block: "nearest" });
      } else if ((key === "[" || key === "]") && a.hunkCount > 0) {
        event.preventDefault();
        const next = clamp(a.activeHunk + (key === "]" ? 1 : -1), a.hunkCount - 1);
        a.setActiveHunk(next);
        a.announceLater(lazyText("common.message.hunkValueValue", { p0: next + 1, p1: a.hunkCount }));
      } else if (event.code === "Space" && !event.repeat && a.selectedPath !== null) {
        event.preventDefault();
        a.toggleViewed();
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}
