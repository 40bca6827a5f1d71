import { useEffect, useState } from "react";
import { useNavigationStore } from "../stores/navigation-store";

export interface SelectionRequest {
  kind: "organization" | "project";
  id: string;
}

// A switch of workspace must not silently drop an unfinished pull request creation: a dirty flow
// asks first, a locked one refuses.
export function useSelectionRequests(apply: (request: SelectionRequest) => void) {
  const view = useNavigationStore((s) => s.view);
  const exitTarget = useNavigationStore((s) => s.prCreationExitTarget);
  const [pending, setPending] = useState<SelectionRequest | null>(null);

  useEffect(() => {
    if (!pending) return;
    if (view !== "pr-create") {
      apply(pending);
      setPending(null);
    } else if (exitTarget === null) {
      setPending(null);
    }
    // eslint-disable-next-line react-hooks/exhaustive-deps -- `apply` reads the current answers; settling depends only on the flow's state
  }, [view, exitTarget, pending]);

  return (request: SelectionRequest) => {
    const navigation = useNavigationStore.getState();
    if (navigation.view !== "pr-create") return apply(request);
    if (navigation.prCreationLocked) return;
    if (navigation.prCreationDirty) {
      setPending(request);
      navigation.requestClosePrCreation();
      return;
    }
    navigation.closePrCreation();
    apply(request);
  };
}
