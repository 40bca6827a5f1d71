import { QueryClientProvider } from "@tanstack/react-query";
import { lazy, StrictMode, Suspense } from "react";
import { createRoot } from "react-dom/client";
import { prefetchFirstScreen } from "./data/first-screen";
import { prepareFormatters } from "./i18n/formatters";
import { queryClient } from "./data/query-client";
import { currentWindowLabel } from "./lib/bridge";
import { askFirstSettings, PreferencesProvider } from "./preferences/PreferencesProvider";
import { AppShell } from "./shell/AppShell";
import "./styles/index.css";
import { holdRowsForFirstFrame } from "./ui/first-frame";
import { UpdatePanel } from "./ui/update-panel/UpdatePanel";
import { warmUpClassMerger } from "./ui/warm-up";

// The popover's window loads the same page; neither window reads the other's view.
const TrayPopoverView = lazy(() => import("./tray/TrayPopoverView").then((m) => ({ default: m.TrayPopoverView })));

const root = document.getElementById("root");
const isTray = currentWindowLabel() === "tray-popover";
// The first screen's reads go out at once, side by side, and the first render waits a little
// for them: the screen is then drawn once with its rows, not once per answer. Failures are the
// views' to show: they ask again with their own retries.
const firstSettings = askFirstSettings();
const firstScreen = isTray ? Promise.resolve() : prefetchFirstScreen(queryClient, warmUpClassMerger);
// The formatters' locale data, some 15 ms, for the language the settings name (the page's own
// first language may be another): built as their answer comes, while the lists are on their
// way, so that the first render finds it built.
void firstSettings.then(({ personalization: { effectiveLocale } }) => prepareFormatters(effectiveLocale), () => undefined);
const FIRST_SCREEN_WAIT_MS = 300;
holdRowsForFirstFrame();
void Promise.race([
  Promise.allSettled([firstSettings, firstScreen]),
  new Promise((resolve) => setTimeout(resolve, FIRST_SCREEN_WAIT_MS)),
]).then(() => {
  if (!root) return;
  createRoot(root).render(
    <StrictMode>
      <QueryClientProvider client={queryClient}>
        <PreferencesProvider firstSettings={firstSettings}>
          {isTray ? (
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
});
