import { QueryClientProvider } from "@tanstack/react-query";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { queryClient } from "./data/query-client";
import { currentWindowLabel } from "./lib/bridge";
import { PreferencesProvider } from "./preferences/PreferencesProvider";
import { AppShell } from "./shell/AppShell";
import "./styles/index.css";
import { TrayPopoverView } from "./tray/TrayPopoverView";
import { UpdatePanel } from "./updates/UpdatePanel";

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <StrictMode>
      <QueryClientProvider client={queryClient}>
        <PreferencesProvider>
          {currentWindowLabel() === "tray-popover" ? (
            <TrayPopoverView />
          ) : (
            <>
              <AppShell />
              <UpdatePanel startup />
            </>
          )}
        </PreferencesProvider>
      </QueryClientProvider>
    </StrictMode>,
  );
}
