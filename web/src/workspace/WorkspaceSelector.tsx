import type { ReactNode } from "react";
import { useLocale } from "../i18n/locale-store";
import { resolveText, translate } from "../i18n/text";
import { useWorkspaceStore } from "../stores/workspace-store";
import { Skeleton } from "../ui/skeleton";
import { saveWorkspaceSelection } from "../data/save-workspace-selection";
import { useSelectionRequests, type SelectionRequest } from "./use-selection-requests";
import { useWorkspaceRestoration } from "./use-workspace-restoration";

function NativeSelect({ label, value, disabled, onChange, children }: {
  label: string;
  value: string;
  disabled: boolean;
  onChange: (id: string) => void;
  children: ReactNode;
}) {
  return (
    <span className="relative inline-flex min-w-0">
      <select
        aria-label={label}
        value={value}
        disabled={disabled}
        onChange={(event) => onChange(event.target.value)}
        className="settings-select h-8 min-w-0 max-w-56 appearance-none truncate rounded-md border border-input/80 py-0 pr-7 pl-2.5 text-sm font-medium"
      >
        {children}
      </select>
      <span aria-hidden="true" className="pointer-events-none absolute top-1/2 right-2 -translate-y-1/2 text-[9px] text-subtle-foreground">
        ▼
      </span>
    </span>
  );
}

export function WorkspaceSelector({ accountId }: { accountId: string }) {
  useLocale();
  const { organizations, projects, active } = useWorkspaceRestoration(accountId);
  const hydration = useWorkspaceStore((s) => s.hydration);
  const orgId = useWorkspaceStore((s) => s.orgId);
  const orgName = useWorkspaceStore((s) => s.org);
  const projectId = useWorkspaceStore((s) => s.projectId);
  const warning = useWorkspaceStore((s) => s.warning);

  const apply = (request: SelectionRequest) => {
    const store = useWorkspaceStore.getState();
    if (request.kind === "organization") {
      store.setWarning(null);
      store.selectOrganization(organizations.data?.find((o) => o.id === request.id) ?? null);
      return;
    }
    const project = projects.data?.find((p) => p.id === request.id) ?? null;
    store.selectProject(project);
    if (active && project) void saveWorkspaceSelection(accountId, active.id, project.id);
  };
  const request = useSelectionRequests(apply);

  if (hydration !== "ready" || (!organizations.isSuccess && !organizations.isError)) {
    return <Skeleton className="h-8 w-64" />;
  }

  const orgs = organizations.data ?? [];
  const projectList = projects.data ?? [];
  const projectsSettledEmpty = projects.isSuccess && projectList.length === 0;

  let status: string = "";
  if (organizations.isError) status = translate("common.message.couldNotLoadOrganizations");
  else if (orgs.length === 0) status = translate("common.message.noAccessibleOrganizations");
  else if (projects.isError) status = translate("common.message.couldNotLoadProjects");
  else if (active && projectsSettledEmpty) status = translate("common.message.noAccessibleProjects");
  else status = resolveText(warning);

  return (
    <div className="flex min-w-0 flex-col gap-0.5">
      <div className="flex min-w-0 items-center gap-1.5">
        <NativeSelect
          label={translate("common.message.chooseOrganization")}
          value={orgId ?? ""}
          disabled={orgs.length === 0 || organizations.isError}
          onChange={(id) => request({ kind: "organization", id })}
        >
          {orgs.length === 0 ? (
            <option value="">{translate("common.message.noOrganizations")}</option>
          ) : (
            <>
              {orgId === null && <option value="" hidden />}
              {orgs.map((o) => (
                <option key={o.id} value={o.id}>
                  {o.name}
                </option>
              ))}
            </>
          )}
        </NativeSelect>
        <span aria-hidden="true" className="text-faint">
          /
        </span>
        <NativeSelect
          label={translate("common.message.chooseProject")}
          value={projectId ?? ""}
          disabled={!orgName || !projects.isSuccess || projectList.length === 0 || projects.isError}
          onChange={(id) => request({ kind: "project", id })}
        >
          {projectsSettledEmpty ? (
            <option value="">{translate("common.message.noProjects")}</option>
          ) : (
            <>
              {projectId === null && <option value="" hidden />}
              {projectList.map((p) => (
                <option key={p.id} value={p.id}>
                  {p.name}
                </option>
              ))}
            </>
          )}
        </NativeSelect>
      </div>
      {status && (
        <p role="status" className="w-fit max-w-full truncate rounded-full bg-warning-pill px-2 py-px text-[11px] text-warning-soft-foreground">
          {status}
        </p>
      )}
    </div>
  );
}
