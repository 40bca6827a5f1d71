import { queryOptions, useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { ApiClient } from "../api/client";
import { QueryKeys } from "./query-keys";
import { useWorkspaceStore } from "../stores/workspace-store";
import { BUILT_IN_PRESETS, MAX_CUSTOM_PRESETS, type CommentPresetListDto, type PresetInput } from "./comment-presets";

export function commentPresetsQuery(accountId: string) {
  return queryOptions({
    queryKey: QueryKeys.commentPresets(accountId),
    queryFn: () => ApiClient.getCommentPresets() as Promise<CommentPresetListDto>,
  });
}

// The presets the comment boxes offer; the built-ins while loading or after a failed load.
export function useCommentPresets() {
  const accountId = useWorkspaceStore((s) => s.accountId);
  const client = useQueryClient();
  const query = useQuery({ ...commentPresetsQuery(accountId ?? ""), enabled: accountId !== null });
  const save = useMutation({
    mutationFn: (presets: PresetInput[]) => ApiClient.setCommentPresets(presets) as Promise<CommentPresetListDto>,
    onSuccess: (list) => {
      if (accountId !== null) client.setQueryData(QueryKeys.commentPresets(accountId), list);
    },
  });
  return {
    presets: query.data?.presets ?? BUILT_IN_PRESETS,
    loading: query.isPending && accountId !== null,
    persisted: query.data?.persisted ?? true,
    // Until the first answer, an account is taken to be able to keep presets of its own.
    canCustomize: query.data?.canCustomize ?? accountId !== null,
    maxCustomPresets: query.data?.maxCustomPresets ?? MAX_CUSTOM_PRESETS,
    custom: (query.data?.presets ?? []).filter((preset) => !preset.builtIn),
    save,
  };
}

export type CommentPresets = ReturnType<typeof useCommentPresets>;
