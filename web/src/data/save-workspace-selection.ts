import { ApiClient } from "../api/client";
import { lazyText } from "../i18n/text";
import { useWorkspaceStore } from "../stores/workspace-store";

// The choice is in use at once; storing it only matters for the next start.
export async function saveWorkspaceSelection(accountId: string, organizationId: string, projectId: string): Promise<void> {
  try {
    await ApiClient.setWorkspaceSelection(organizationId, projectId);
  } catch {
    const store = useWorkspaceStore.getState();
    if (store.accountId === accountId && store.orgId === organizationId && store.projectId === projectId) {
      store.setWarning(lazyText("common.message.yourSelectionIsAvailableNowButMayNotBeRestoredNextTime"));
    }
  }
}
