import { QueryClientProvider } from "@tanstack/react-query";
import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { queryClient } from "./data/query-client";
import { currentWindowLabel } from "./lib/bridge";
import { PreferencesProvider } from "./preferences/PreferencesProvider";
import { AppShell } from "./shell/AppShell";
import "./styles/index.css";
import { UpdatePanel } from "./updates/UpdatePanel";
import { TrayView } from "./views/TrayView";

const root = document.getElementById("root");
if (root) {
  createRoot(root).render(
    <StrictMode>
      <QueryClientProvider client={queryClient}>
        <PreferencesProvider>
          {currentWindowLabel() === "tray-popover" ? (
            <TrayView />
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
