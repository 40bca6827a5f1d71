/*
 * Carries the work item commands from JSON arguments to the work item service and back to JSON.
 * The bodies share one path: read the arguments, fetch the service, call it, convert the result to
 * a DTO and write it. TRY ends a body at the first failing step, so a malformed argument is
 * reported before a missing service. The commands that open an address add a window check between
 * those two steps and answer null, since they have nothing to return.
 */
#include "application/commands/work_item_commands.hpp"

#include "application/commands/args/common_command_args.hpp"
#include "application/commands/args/work_item_command_args.hpp"
#include "application/commands/payloads/work_item_link_payloads.hpp"
#include "application/commands/payloads/work_item_payloads.hpp"
#include "application/usecase/app_state.hpp"
#include "application/usecase/work_item_service.hpp"
#include "support/json/writer.hpp"

namespace brinkel {

namespace {

// The service stays owned by app_state and is only borrowed for the call. A null one is turned
// into a refusal here, so no body has to test the pointer.
std::expected<WorkItemService*, CommandFailure> work_item_service(CommandCall const& call)
{
    WorkItemService* service = call.context.app_state->work_item.get();
    if (service == nullptr)
        return std::unexpected(CommandFailure::refusal("the work item service is not built into this program"));
    return service;
}

// Addresses open only from the main window, before the use case runs.
std::expected<void, CommandFailure> main_window_only(CommandCall const& call)
{
    if (call.window_label != "main")
        return std::unexpected(CommandFailure(command_error_from_str("URL_NOT_ALLOWED", "허용되지 않은 창입니다", false)));
    return {};
}

// Filled by position: index, source id, source revision. The order must follow the members of
// WorkItemRelationRef, because a swap of values with matching types would still compile.
WorkItemRelationRef relation_ref(RelationRefDto const& dto)
{
    return {dto.relation_index, dto.source_id, dto.source_revision};
}

// Shared by the list and refresh commands so that both answer in the same shape, with the stale
// flag beside the items.
std::string list_json(ListedWorkItems const& listed)
{
    return json::write_json(commands::work_item_list_to_dto(listed.list, listed.stale));
}

} // namespace

// The assignment scope arrives in its DTO form and is converted before the service sees it; the
// scope itself is passed on as read.
CommandOutcome list_work_items_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<WorkItemListArgs>(call.args));
    WorkItemService* service = TRY(work_item_service(call));
    return list_json(
        TRY(service->list_work_items(args.scope, work_item_assignment_scope_from_dto(args.assignment_scope))));
}

// Takes the same arguments as list_work_items_command and differs only in the service method it
// calls, so a change to one body's arguments or answer belongs in both.
CommandOutcome refresh_work_items_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<WorkItemListArgs>(call.args));
    WorkItemService* service = TRY(work_item_service(call));
    return list_json(
        TRY(service->refresh_work_items(args.scope, work_item_assignment_scope_from_dto(args.assignment_scope))));
}

// The id is looked up within the project of the given scope, not on its own, so both values must
// be supplied.
CommandOutcome get_work_item_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<WorkItemArgs>(call.args));
    WorkItemService* service = TRY(work_item_service(call));
    return json::write_json(
        commands::work_item_detail_to_dto(TRY(service->load_work_item_in_scope_project(args.scope, args.id))));
}

CommandOutcome list_work_item_comments_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<WorkItemCommentsArgs>(call.args));
    WorkItemService* service = TRY(work_item_service(call));
    // The token is a view into args, which therefore has to outlive the service call. It stays
    // empty when the caller sent none; an empty string that was sent still counts as a token.
    std::optional<std::string_view> token;
    if (args.continuation_token)
        token = *args.continuation_token;
    return json::write_json(commands::work_item_comment_page_dto_from_page(
        TRY(service->list_work_item_comments(args.scope, args.id, token))));
}

// Answers with the comment the service returns, not with an echo of the text that was sent.
CommandOutcome add_work_item_comment_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<AddWorkItemCommentArgs>(call.args));
    WorkItemService* service = TRY(work_item_service(call));
    return json::write_json(commands::work_item_comment_dto_from_comment(
        TRY(service->add_work_item_comment(args.scope, args.id, args.input.text))));
}

// Pages by a number to skip, unlike the comments, which page by a continuation token.
CommandOutcome list_work_item_updates_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<WorkItemUpdatesArgs>(call.args));
    WorkItemService* service = TRY(work_item_service(call));
    return json::write_json(commands::work_item_update_page_dto_from_page(
        TRY(service->list_work_item_updates(args.scope, args.id, args.skip))));
}

// The links are asked for by source id together with its revision, and paged by offset.
CommandOutcome list_work_item_links_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<WorkItemLinksArgs>(call.args));
    WorkItemService* service = TRY(work_item_service(call));
    return json::write_json(commands::work_item_relations_page_to_dto(
        TRY(service->list_work_item_links(args.scope, args.source_id, args.source_revision, args.offset))));
}

// The revision the caller expects goes to the service along with the target state. The answer is
// the detail the service returns, in the same form as from get_work_item_command, so the caller
// gets it without a second request.
CommandOutcome update_work_item_state_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<UpdateWorkItemStateArgs>(call.args));
    WorkItemService* service = TRY(work_item_service(call));
    return json::write_json(commands::work_item_detail_to_dto(TRY(service->update_work_item_state(
        args.scope, args.id, args.input.expected_revision, args.input.target_state))));
}

// Answers with a full work item detail for the relation, where preview_work_item_relation_command
// returns the preview form for the same arguments.
CommandOutcome resolve_work_item_relation_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<WorkItemRelationArgs>(call.args));
    WorkItemService* service = TRY(work_item_service(call));
    return json::write_json(commands::work_item_detail_to_dto(
        TRY(service->resolve_work_item_relation(args.scope, relation_ref(args.relation)))));
}

// Reads only the relation reference and scope, and opens nothing, so it has no window check.
CommandOutcome preview_work_item_relation_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<WorkItemRelationArgs>(call.args));
    WorkItemService* service = TRY(work_item_service(call));
    return json::write_json(commands::work_item_relation_preview_to_dto(
        TRY(service->preview_work_item_relation(args.scope, relation_ref(args.relation)))));
}

CommandOutcome open_work_item_relation_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<WorkItemRelationArgs>(call.args));
    // Checked ahead of the service lookup, so a call from another window gets URL_NOT_ALLOWED even
    // when the service is absent.
    TRY(main_window_only(call));
    WorkItemService* service = TRY(work_item_service(call));
    TRY(service->open_work_item_relation(args.scope, relation_ref(args.relation)));
    return std::string("null");
}

// Opens by scope and id: the caller supplies no address, so there is none to check here.
CommandOutcome open_work_item_web_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<WorkItemArgs>(call.args));
    TRY(main_window_only(call));
    WorkItemService* service = TRY(work_item_service(call));
    TRY(service->open_work_item_web(args.scope, args.id));
    return std::string("null");
}

CommandOutcome open_confirmed_work_item_link_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<UrlArgs>(call.args));
    TRY(main_window_only(call));
    WorkItemService* service = TRY(work_item_service(call));
    // The caller's text has to pass this check first. An empty result ends the command with the
    // same code as a wrong window, but a different message.
    auto const address = confirmed_work_item_link(args.url);
    if (!address)
        return std::unexpected(CommandFailure(command_error_from_str("URL_NOT_ALLOWED", "허용되지 않은 주소입니다", false)));
    // Opens the value the check returned, not args.url, so what was checked is what gets opened.
    TRY(service->open_confirmed_address(*address));
    return std::string("null");
}

} // namespace brinkel
