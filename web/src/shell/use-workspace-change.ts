import { useLayoutEffect, useRef } from "react";
import { useNavigationStore } from "../stores/navigation-store";
import { useRepositorySidebarStore } from "../stores/repository-sidebar-store";

// What was open belongs to the workspace that was shown; the query cache stays, keyed by workspace.
// Before any effect of the views: their first reads then start in the new generation rather
// than being dropped by it and asked again.
export function useWorkspaceChangeReset(key: string | null): void {
  const previous = useRef<string | null>(null);
  useLayoutEffect(() => {
    if (previous.current !== null && previous.current !== key) {
      const navigation = useNavigationStore.getState();
      navigation.setSelectedPr(null);
      navigation.resetPrScope();
      useRepositorySidebarStore.getState().resetScope();
      navigation.resetWorkItemScope();
    }
    previous.current = key;
  }, [key]);
}
