import { translate } from "../../i18n/text";
import { Badge } from "../../ui/badge";
import { REVIEWER_VOTES } from "./review-labels";
import type { ReviewerDto } from "../../api/review-types";

export function ReviewerList({ reviewers }: { reviewers: readonly ReviewerDto[] }) {
  return (
    <section aria-labelledby="pr-reviewers" className="flex flex-col gap-1.5">
      <h2 id="pr-reviewers" className="text-sm font-semibold">
        {translate("common.message.reviewers")}
      </h2>
      {reviewers.length === 0 ? (
        <p className="text-sm text-subtle-foreground">{translate("common.message.noReviewersAssigned")}</p>
      ) : (
        <ul className="flex flex-col gap-1">
          {reviewers.map((reviewer) => {
            const vote = REVIEWER_VOTES[reviewer.vote] ?? REVIEWER_VOTES.no_vote;
            return (
              <li key={reviewer.id} className="flex items-center gap-2 text-sm">
                <span className="min-w-0 truncate">{reviewer.displayName}</span>
                {reviewer.isRequired ? (
                  <Badge variant="outline" role="img" aria-label={translate("common.message.valueRequiredReviewer", { p0: reviewer.displayName })}>
                    {translate("common.message.required")}
                  </Badge>
                ) : (
                  <span className="text-xs text-subtle-foreground">{translate("common.message.optional")}</span>
                )}
                <Badge variant={vote.variant} className="ml-auto">
                  {translate(vote.label)}
                </Badge>
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}
