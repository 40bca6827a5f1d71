/*
 * Answers the pull request list, its refresh and the sidebar counts by handing the decoded
 * arguments to the pull request service and writing what it returns as JSON. List and refresh
 * differ only in the service method they call, so the page can read both answers in the same way.
 */
#include "application/commands/pr_list_commands.hpp"

#include "application/commands/args/common_command_args.hpp"
#include "application/commands/args/pull_request_command_args.hpp"
#include "application/commands/payloads/pr_mappings.hpp"
#include "application/usecase/app_state.hpp"
#include "application/usecase/pr_service.hpp"
#include "support/json/writer.hpp"
#include "support/rfc3339.hpp"

namespace brinkel {

namespace {

std::expected<PrService*, CommandFailure> pr_service(CommandCall const& call)
{
    PrService* service = call.context.app_state->pr.get();
    if (service == nullptr)
        return std::unexpected(CommandFailure::refusal("the pull request service is not built into this program"));
    return service;
}

} // namespace

PrListFilter list_filter_from(PrFilterDto filter)
{
    switch (filter) {
    case PrFilterDto::assigned_to_me: return PrListFilter::assigned;
    case PrFilterDto::created_by_me: return PrListFilter::created;
    case PrFilterDto::all_active: return PrListFilter::all;
    }
    // Reached only by a value outside the enumerators, which then lists everything. Leaving
    // default out of the switch lets the compiler warn when a new filter has no case.
    return PrListFilter::all;
}

CommandOutcome list_pull_requests_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<PullRequestListArgs>(call.args));
    PrService* service = TRY(pr_service(call));
    auto const listed = TRY(service->list_pull_requests(args.org, args.project, list_filter_from(args.filter)));
    // The user id lets the mapping tell what awaits this user's vote.
    return commands::pr_list_items_json(*listed.pull_requests, listed.user_id);
}

CommandOutcome refresh_pull_requests_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<PullRequestListArgs>(call.args));
    PrService* service = TRY(pr_service(call));
    auto const listed = TRY(service->refresh_pull_requests(args.org, args.project, list_filter_from(args.filter)));
    return commands::pr_list_items_json(*listed.pull_requests, listed.user_id);
}

CommandOutcome get_pr_sidebar_summary_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<ProjectArgs>(call.args));
    PrService* service = TRY(pr_service(call));
    auto const counts = TRY(service->sidebar_summary(args.org, args.project));
    // counted_at comes from the service, so the page gets the time of the count, not of this
    // answer.
    return json::write_json(
        commands::PrSidebarSummaryDto{counts.total_active, counts.awaiting_my_vote, format_rfc3339_utc(counts.counted_at)});
}

} // namespace brinkel
