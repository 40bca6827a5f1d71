/*
 * Serves two groups of commands: approving pull requests in a batch, and reading or storing
 * comment presets. A batch starts with the prepare command, which answers with a session id and
 * the items; approving, inspecting and closing then name that session. Service items are moved
 * into records and written as JSON, and batch failures are first turned into command failures.
 */
#include "application/commands/pr_batch_commands.hpp"

#include <utility>
#include <vector>

#include "application/commands/args/pull_request_command_args.hpp"
#include "application/commands/payloads/batch_payloads.hpp"
#include "application/commands/payloads/comment_preset_mappings.hpp"
#include "application/commands/payloads/map_each.hpp"
#include "application/usecase/app_state.hpp"
#include "application/usecase/comment_preset_service.hpp"
#include "application/usecase/pr_batch_service.hpp"
#include "support/json/writer.hpp"

namespace brinkel {

namespace {

// The reference avoids copying the owning pointer; what goes back is a plain pointer that the
// application state still owns.
std::expected<BatchApprovalService*, CommandFailure> batch_service(CommandCall const& call)
{
    auto const& service = call.context.app_state->pr_batch;
    if (service == nullptr)
        return std::unexpected(CommandFailure::refusal("the batch approval service is not built into this program"));
    return service.get();
}

std::expected<CommentPresetService*, CommandFailure> preset_service(CommandCall const& call)
{
    auto const& service = call.context.app_state->comment_preset;
    if (service == nullptr)
        return std::unexpected(CommandFailure::refusal("the comment preset service is not built into this program"));
    return service.get();
}

CommandFailure failure_of(BatchFailure failure)
{
    // A refusal keeps its own code and message. Otherwise the variant must hold an AppError, as
    // std::get throws for another alternative.
    if (auto* refusal = std::get_if<BatchRefusal>(&failure))
        return CommandFailure(command_error_from_str(refusal->code, refusal->message, false));
    return CommandFailure(std::get<AppError>(std::move(failure)));
}

commands::BatchItemDto item_dto(BatchApprovalItem item)
{
    // The 16 values are matched by position with the members of BatchItemDto. Swapping two
    // neighbouring texts, such as source and target branch, would still compile and send wrong
    // data.
    return {std::move(item.repo_id), item.pr_id, std::move(item.title), std::move(item.repository_name),
            std::move(item.source_branch), std::move(item.target_branch), std::move(item.source_commit_id),
            item.current_vote, item.status, std::move(item.message), std::move(item.reason_code),
            item.retry_after_seconds, item.retryable, item.stop_queue, item.network_failure, item.cache_warning};
}

// Shared body of the approve and inspect commands. Both call approve_batch_item, and the inspect
// flag alone tells them apart, so passing the wrong value turns a look into an approval request.
CommandOutcome item_request(CommandCall const& call, bool inspect)
{
    auto const args = TRY(read_command_args<BatchItemArgs>(call.args));
    BatchApprovalService* service = TRY(batch_service(call));
    auto item = service->approve_batch_item(args.session_id, args.repo_id, args.pr_id, inspect);
    // TRY is not used here because the error is a BatchFailure, which failure_of has to convert
    // first.
    if (!item)
        return std::unexpected(failure_of(std::move(item.error())));
    return json::write_json(item_dto(std::move(*item)));
}

} // namespace

CommandOutcome prepare_pr_batch_approval_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<PrepareBatchApprovalArgs>(call.args));
    BatchApprovalService* service = TRY(batch_service(call));
    auto const account = TRY(call.context.app_state->account->get_account());
    // No account and a different account end in the same unauthorized error, before any target
    // reaches the service. The null check must come first, since the second half reads the
    // account.
    if (!account || account->id != args.account_id)
        return std::unexpected(CommandFailure(AppError(AppErrorKind::ado_unauthorized)));
    std::vector<BatchTarget> targets;
    targets.reserve(args.targets.size());
    for (auto const& target : args.targets)
        targets.push_back({target.repo_id, target.pr_id});
    auto prepared = service->prepare_batch(args.account_id, args.org, args.project, targets);
    if (!prepared)
        return std::unexpected(failure_of(std::move(prepared.error())));
    // The items start out empty and are filled by the loop below, in the order the service gave
    // them.
    commands::BatchSessionDto dto{std::move(prepared->session_id), std::move(prepared->expires_at),
                                  std::move(prepared->reviewer_name), {}};
    for (auto& item : prepared->items)
        dto.items.push_back(item_dto(std::move(item)));
    return json::write_json(dto);
}

CommandOutcome approve_pr_batch_item_command(CommandCall const& call) { return item_request(call, false); }

CommandOutcome inspect_pr_batch_item_command(CommandCall const& call) { return item_request(call, true); }

CommandOutcome close_pr_batch_approval_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<CloseBatchApprovalArgs>(call.args));
    BatchApprovalService* service = TRY(batch_service(call));
    // The call hands back nothing that is looked at, so once the arguments and service are found
    // the answer is null.
    service->close_batch(args.session_id);
    return std::string("null");
}

CommandOutcome get_comment_presets_command(CommandCall const& call)
{
    CommentPresetService* service = TRY(preset_service(call));
    // The inner TRY returns from the command before anything is written if the fetch fails.
    return json::write_json(commands::comment_preset_list_dto_from_list(TRY(service->fetch_comment_presets())));
}

CommandOutcome set_comment_presets_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<SetCommentPresetsArgs>(call.args));
    CommentPresetService* service = TRY(preset_service(call));
    std::vector<CommentPresetInput> inputs;
    inputs.reserve(args.presets.size());
    // Copies by position as alias, name, body; args is const, so nothing can be moved out of it.
    for (auto const& preset : args.presets)
        inputs.push_back({preset.alias, preset.name, preset.body});
    // Answers with the list that the service returns after storing, so the front end sees the
    // service's version and not its own input.
    return json::write_json(commands::comment_preset_list_dto_from_list(TRY(service->set_comment_presets(inputs))));
}

} // namespace brinkel
