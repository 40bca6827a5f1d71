import { QueryClientProvider } from "@tanstack/react-query";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { queryClient } from "./data/query-client";
import { currentWindowLabel } from "./lib/bridge";
import { PreferencesProvider } from "./preferences/PreferencesProvider";
import { AppShell } from "./shell/AppShell";
import "./styles/index.css";
import { TrayPopoverView } from "./tray/TrayPopoverView";
import { UpdatePanel } from "./ui/update-panel/UpdatePanel";

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <StrictMode>
      <QueryClientProvider client={queryClient}>
        <PreferencesProvider>
          {currentWindowLabel() === "tray-popover" ? (
            <TrayPopoverView />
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
