import type { QueryClient } from "@tanstack/react-query";
import { usePipelineFilterStore } from "../stores/pipeline-filter-store";
import { WORKSPACE_QUERY_ROOTS } from "./query-keys";

// Sign-out: nothing of the account that left may be read by the next one.
export function clearWorkspaceQueries(client: QueryClient): void {
  usePipelineFilterStore.setState({ selectedPipelineId: null, myBranchOnly: false, pinnedOnly: false });
  client.removeQueries({
    predicate: (query) => {
      const root = query.queryKey[0];
      return typeof root === "string" && WORKSPACE_QUERY_ROOTS.has(root);
    },
  });
}
