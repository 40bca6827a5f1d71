import { QueryClientProvider } from "@tanstack/react-query";
import { lazy, StrictMode, Suspense } from "react";
import { createRoot } from "react-dom/client";
import { queryClient } from "./data/query-client";
import { currentWindowLabel } from "./lib/bridge";
import { PreferencesProvider } from "./preferences/PreferencesProvider";
import { AppShell } from "./shell/AppShell";
import "./styles/index.css";
import { UpdatePanel } from "./ui/update-panel/UpdatePanel";

// The popover's window loads the same page; neither window reads the other's view.
const TrayPopoverView = lazy(() => import("./tray/TrayPopoverView").then((m) => ({ default: m.TrayPopoverView })));

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <StrictMode>
      <QueryClientProvider client={queryClient}>
        <PreferencesProvider>
          {currentWindowLabel() === "tray-popover" ? (
            <Suspense fallback={null}>
              <TrayPopoverView />
            </Suspense>
          ) : (
            // The startup notice takes its own strip above the shell, so it never lies over a control.
            <div className="flex h-dvh flex-col">
              <UpdatePanel startup />
              <div className="min-h-0 flex-1 overflow-auto">
                <AppShell />
              </div>
            </div>
          )}
        </PreferencesProvider>
      </QueryClientProvider>
    </StrictMode>,
  );
}
