import { translate } from "../../i18n/text";
import { Badge } from "../../ui/badge";
import { cn } from "../../ui/cn";
import { formatCommentTime } from "../../i18n/relative-time";
import type { PrThreadCommentDto } from "../../api/review-types";

export function isSystemKind(kind: PrThreadCommentDto["kind"]): boolean {
  return kind === "system" || kind === "code_change";
}

export function ThreadComment({ comment }: { comment: PrThreadCommentDto }) {
  const body = comment.deleted
    ? translate("common.message.deletedComment")
    : comment.content || translate("common.message.emptyComment");
  return (
    <li className={cn("flex flex-col gap-1", comment.parentCommentId > 0 && "ml-4 border-l border-border pl-3", isSystemKind(comment.kind) && "text-muted-foreground")}>
      <div className="flex flex-wrap items-center gap-2 text-xs">
        <span className="font-semibold">{comment.author?.displayName ?? translate("common.message.unknownUser")}</span>
        <span className="text-subtle-foreground">{formatCommentTime(comment.updatedAt ?? comment.publishedAt)}</span>
        {isSystemKind(comment.kind) && <Badge variant="outline">{translate("common.message.system")}</Badge>}
        {comment.kind === "unknown" && <Badge variant="outline">{translate("common.message.other")}</Badge>}
      </div>
      <p className="whitespace-pre-wrap break-words text-sm">{body}</p>
      {comment.truncated && (
        <p className="text-xs text-warning-text">{translate("common.message.thisContentIsTruncatedViewTheFullContentInAzureDevops")}</p>
      )}
    </li>
  );
}
