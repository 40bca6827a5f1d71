import { Suspense } from "react";
import { useLocale } from "../i18n/locale-store";
import { translate } from "../i18n/text";
import { useNavigationStore } from "../stores/navigation-store";
import { cn } from "../ui/cn";
import type { ShellWorkspace } from "../data/shell-workspace";
import { shellViews } from "./views";

// Views that keep per-workspace state are mounted anew for each workspace.
const REMOUNT_PER_WORKSPACE = new Set(["pipeline", "work-items"]);

export function MainArea({ workspace }: { workspace: ShellWorkspace }) {
  useLocale();
  const view = useNavigationStore((s) => s.view);
  const PullRequests = shellViews.pullRequests;
  const Other = view === "pr" ? undefined : shellViews.others[view];

  return (
    <main
      tabIndex={-1}
      className={cn(
        "min-h-0 flex-1 p-5 outline-none",
        view === "work-items" ? "overflow-hidden" : "overflow-auto",
        view === "pr" && "scroll-pb-40",
      )}
    >
      {!workspace.ready ? (
        <p className="flex h-full items-center justify-center text-sm text-subtle-foreground">{translate("common.message.restoringWorkspace")}</p>
      ) : (
        <>
          {PullRequests && (
            <div key={workspace.key} hidden={view !== "pr"} className="h-full">
              <PullRequests />
            </div>
          )}
          {Other && (
            <Suspense fallback={null}>
              <Other key={REMOUNT_PER_WORKSPACE.has(view) ? workspace.key : view} />
            </Suspense>
          )}
        </>
      )}
    </main>
  );
}
