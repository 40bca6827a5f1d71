import { inPrCreation, useNavigationStore, type ViewId } from "./navigation-store";
import { usePipelineFilterStore } from "./pipeline-filter-store";
import { useRepositorySidebarStore } from "./repository-sidebar-store";

// What entering a view from a link resets, so that it opens on its overview.
export function resetViewOnEnter(view: ViewId): void {
  if (view === "pipeline") usePipelineFilterStore.getState().selectPipeline(null);
  else if (view === "repositories") {
    const sidebar = useRepositorySidebarStore.getState();
    sidebar.select(null);
    sidebar.setExpanded(true);
  } else if (view === "pr") useNavigationStore.setState({ selectedPr: null, prRepository: null });
}

// The sidebar's and other links' way to change view.
export function navigateTo(view: ViewId): void {
  const store = useNavigationStore;
  const state = store.getState();
  if (view === "pr-create") return;
  if (inPrCreation(state)) {
    if (state.prCreationLocked) return;
    if (state.prCreationDirty) {
      state.requestClosePrCreation(view);
      return;
    }
    store.setState({
      view,
      prCreation: null,
      prCreationOpen: false,
      prCreationDirty: false,
      prCreationLocked: false,
      prCreationExitTarget: null,
      prGeneration: state.prGeneration + 1,
    });
  } else {
    store.setState({ view, prGeneration: state.prGeneration + 1 });
  }
  resetViewOnEnter(view);
}
