import type { ViewId, WorkItemAssignmentScope } from "../stores/navigation-store";

// Fixed literals: the header reads the same in both languages.
export interface HeaderInput {
  view: ViewId;
  project: string | null;
  workItemScope: WorkItemAssignmentScope;
  pipelineCount?: number;
  repositoryCount?: number;
}

const SCOPE_PHRASE: Readonly<Record<string, string>> = { assigned_to_me: "나에게 할당된", unassigned: "담당자가 없는" };

export function headerTexts({ view, project, workItemScope, pipelineCount, repositoryCount }: HeaderInput) {
  const p = project || "현재 프로젝트";
  switch (view) {
    case "work-items":
      return { title: "내 작업", description: `${p} · ${SCOPE_PHRASE[workItemScope] ?? "모든"} 미완료 Work Item` };
    case "pipeline":
      return { title: "Pipelines", description: `${p} 프로젝트에 설정된 파이프라인 · ${pipelineCount ?? "—"}개` };
    case "repositories":
      return { title: "Repositories", description: `${p} 프로젝트에 연결된 저장소 · ${repositoryCount ?? 0}개` };
    case "pr-create":
      return { title: "PR 생성", description: `${p} · 브랜치를 비교하고 리뷰에 필요한 내용을 작성하세요` };
    case "settings":
      return { title: "설정", description: "계정, 알림 및 앱 동작을 관리합니다" };
    case "pr":
      return { title: "Pull Requests", description: `${p} · 리뷰 요청, 내가 생성한 PR 및 전체 활성 PR` };
  }
}
