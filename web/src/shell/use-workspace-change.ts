import { useEffect, useRef } from "react";
import { useNavigationStore } from "../stores/navigation-store";
import { useRepositorySidebarStore } from "../stores/repository-sidebar-store";

// What was open belongs to the workspace that was shown; the query cache stays, keyed by workspace.
export function useWorkspaceChangeReset(key: string | null): void {
  const previous = useRef<string | null>(null);
  useEffect(() => {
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
