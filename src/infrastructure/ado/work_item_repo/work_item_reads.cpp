// Lists, details, the state change, the history and the comments.

#include <algorithm>

#include "domain/work_item_tags.hpp"
#include "infrastructure/ado/work_item_repo/ado_work_item_repository.hpp"
#include "infrastructure/ado/work_item_repo/html_cleaning.hpp"
#include "infrastructure/ado/work_item_repo/work_item_frame.hpp"
#include "infrastructure/ado/work_item_repo/work_item_links.hpp"
#include "infrastructure/ado/work_item_repo/work_item_mapping.hpp"
#include "support/ascii_case.hpp"
#include "support/wall_clock.hpp"

namespace brinkel::ado {
namespace {

// One less than the $top of 201 sent with the list query: a 201st hit shows that more items exist
// and is itself dropped.
constexpr std::size_t list_limit = 200;
// Compared with query.size(), so it counts UTF-8 bytes, not characters.
constexpr std::size_t longest_query = 32'000;
// One less than the $top of 26 in the history request; the 26th update only tells that another
// page follows.
constexpr std::uint32_t updates_page = 25;
constexpr std::size_t longest_continuation_token = 4'096;
constexpr std::string_view comments_api_version = "7.1-preview.4";

// Finds C0 controls, DEL and the C1 controls in their two-byte UTF-8 form. C2 85 gives true and C2
// A0 (a no-break space) gives false; a C2 as the last byte is passed over, since no second byte is
// there to test.
bool holds_control_character(std::string_view text)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Where char is signed, a byte such as 0xC3 would be negative and count as less than 0x20,
        // so the comparisons are made on the unsigned value.
        auto const c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F)
            return true;
        // U+0080 to U+009F are C2 80 to C2 9F.
        if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F &&
            static_cast<unsigned char>(text[i + 1]) >= 0x80)
            return true;
    }
    return false;
}

} // namespace

// After the type states, a WIQL query finds the ids and a batch read loads their fields. The first
// failure ends the call, and one item that cannot be mapped fails the whole list, so the caller
// gets either a complete list or an error, not a partial one.
Result<WorkItemList> AdoWorkItemRepository::list_work_items(
    RepositoryScopeDto const& scope, WorkItemAssignmentScope assignment)
{
    auto const authorized = TRY(authorizer_->auth_authorize_request(scope.org_name));
    auto rows = TRY(fetch_work_item_type_states(scope, authorized));
    // The generation taken at authorization is tested again after the round trips, so an answer
    // obtained under one session is not carried on into another.
    TRY(authorizer_->auth_check_session_generation(authorized.generation));

    auto const groups = group_open_states(rows);
    // With no open states there is no clause to filter by. This is reported as missing metadata,
    // because an empty list would read as "no open work".
    if (groups.empty())
        return std::unexpected(AppError(AppErrorKind::work_item_metadata_unavailable));
    std::string const query = work_item_list_query(groups, assignment);
    // The query grows with the number of types and states, so an oversized one is refused here
    // before anything is sent.
    if (query.size() > longest_query)
        return std::unexpected(AppError(AppErrorKind::work_item_metadata_unavailable));

    auto const wiql_url = TRY(work_item_api_url(scope, {"_apis", "wit", "wiql"}, api_version, {{"$top", "201"}}));
    auto wiql_request = http::http_request_set_json_body(
        work_item_request(http::HttpMethod::post, wiql_url, authorized.header), nlohmann::json{{"query", query}});
    // Although a POST, this only runs a query and changes nothing, so it may be repeated; the
    // state change and the new comment go through ado_send_once instead.
    auto const found = TRY(send_and_read<WiqlResult>(config_, std::move(wiql_request), SendMode::retry));
    TRY(authorizer_->auth_check_session_generation(authorized.generation));

    WorkItemList list;
    // With 201 hits, truncated is true and the loop below takes the first 200 ids; with exactly
    // 200 it is false and all are taken.
    list.truncated = found.work_items.size() > list_limit;
    std::vector<std::uint32_t> ids;
    for (std::size_t i = 0; i < found.work_items.size() && i < list_limit; ++i)
        ids.push_back(found.work_items[i].id);

    if (!ids.empty()) {
        static std::vector<std::string_view> const fields{
            "System.Id", "System.Rev", "System.Title", "System.WorkItemType", "System.State", "System.AssignedTo",
            "System.ChangedDate", "System.IterationPath", "Microsoft.VSTS.Common.Priority",
            "Microsoft.VSTS.Common.Severity", "Microsoft.VSTS.Scheduling.Effort",
            "Microsoft.VSTS.Scheduling.RemainingWork", "Microsoft.VSTS.Scheduling.DueDate"};
        auto const items = TRY(read_batch(scope, authorized, fields, ids));
        for (auto const& item : items)
            list.items.push_back(TRY(work_item_summary_from_raw(item, rows, scope)));
        // Newest change first. Equal times fall back to the higher id, so the order does not
        // depend on how the batch answer was arranged.
        std::ranges::stable_sort(list.items, [](WorkItemSummary const& a, WorkItemSummary const& b) {
            if (a.changed_at != b.changed_at)
                return a.changed_at > b.changed_at;
            return a.id > b.id;
        });
    } else {
        TRY(authorizer_->auth_check_session_generation(authorized.generation));
    }
    // Moved only now: the summaries above still read the rows. The groups hold their own strings
    // and do not refer to them.
    list.state_options = std::move(rows);
    list.fetched_at = std::chrono::time_point_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now());
    return list;
}

// Listing already calls fetch_work_item_type_states rather than the load_ variant whose result can
// be invalidated, so a refresh has nothing further to discard.
Result<WorkItemList> AdoWorkItemRepository::refresh_work_items(
    RepositoryScopeDto const& scope, WorkItemAssignmentScope assignment)
{
    return list_work_items(scope, assignment);
}

// Reads the type states, then the item with its relations, and fills the detail from the field
// map. A failed type state read fails the whole call. Among the fields read directly here, the
// creation date is the one that must be present; the others may be missing.
Result<WorkItemDetail> AdoWorkItemRepository::get_work_item(RepositoryScopeDto const& scope, std::uint32_t id)
{
    auto rows = TRY(load_work_item_type_states(scope));
    // The last argument is true where the relations are read afterwards, as in
    // load_relation_source, and false in the state change and the preview, which use fields alone.
    auto raw = TRY(get_raw_work_item(scope, id, true));
    WorkItemDetail detail;
    detail.summary = TRY(work_item_summary_from_raw(raw, rows, scope));
    auto const& fields = raw.fields;
    auto description = sanitize_work_item_html(work_item_field_text(fields, "System.Description"));
    auto criteria = sanitize_work_item_html(work_item_field_text(fields, "Microsoft.VSTS.Common.AcceptanceCriteria"));
    detail.description_html = std::move(description.html);
    detail.acceptance_criteria_html = std::move(criteria.html);
    // One flag covers both texts: it is set when either the description or the criteria was cut.
    detail.content_truncated = description.truncated || criteria.truncated;
    detail.relations = collect_work_item_relations(raw.relations, scope);
    detail.team_project = work_item_field_text(fields, "System.TeamProject").value_or(std::string());
    for (auto const& row : rows) {
        // Matched without regard to ASCII case, so rows for "bug" also serve an item whose type is
        // written "Bug". The summary has to be filled before this loop, as it supplies the type.
        if (equals_ignoring_ascii_case(row.work_item_type, detail.summary.work_item_type))
            detail.available_states.push_back(row);
    }
    detail.reason = work_item_field_text(fields, "System.Reason");
    detail.area_path = work_item_field_text(fields, "System.AreaPath");
    detail.created_by = identity_summary_from_value(work_item_field(fields, "System.CreatedBy"));
    auto const created = work_item_field_instant(fields, "System.CreatedDate");
    // The detail's created_at takes a plain instant with no way to say "unknown", so a missing or
    // unreadable date fails the mapping and names the field.
    if (!created)
        return std::unexpected(AppError::mapping_failed("System.CreatedDate"));
    detail.created_at = *created;
    if (auto const tags = work_item_field_text(fields, "System.Tags"))
        detail.tags = split_work_item_tags(*tags);
    // Taken only from a JSON number; a missing field or a text such as "5" leaves story_points
    // unset instead of failing the read.
    if (auto const* points = work_item_field(fields, "Microsoft.VSTS.Scheduling.StoryPoints");
        points != nullptr && points->is_number())
        detail.story_points = points->get<double>();
    return detail;
}

// Checks what it can against a fresh read, sends one conditional patch, then reads the item again
// for the answer. Each check before the patch returns with nothing written.
Result<WorkItemDetail> AdoWorkItemRepository::update_work_item_state(RepositoryScopeDto const& scope, std::uint32_t id,
    std::uint32_t expected_revision, std::string_view target_state)
{
    auto const rows = TRY(load_work_item_type_states(scope));
    auto const current = TRY(get_raw_work_item(scope, id, false));
    // A caller that saw revision 7 while the item is now at 8 gets a conflict here, before a patch
    // is built.
    if (current.rev != expected_revision)
        return std::unexpected(AppError(AppErrorKind::work_item_revision_conflict));
    auto const type = work_item_field_text(current.fields, "System.WorkItemType");
    if (!type)
        return std::unexpected(AppError::mapping_failed("System.WorkItemType"));
    auto const state = work_item_field_text(current.fields, "System.State");
    if (!state)
        return std::unexpected(AppError::mapping_failed("System.State"));
    // Setting the state it already has is rejected, so no empty change reaches the service.
    if (*state == target_state)
        return std::unexpected(AppError(AppErrorKind::work_item_rule_rejected));
    // Type and state must match in the same row: a state that exists only for another type does
    // not count as known.
    bool const known = std::ranges::any_of(rows, [&](WorkItemTypeState const& row) {
        return row.work_item_type == *type && row.name == target_state;
    });
    if (!known) {
        // The states may have changed on the service: the next read fetches them afresh.
        invalidate_work_item_type_states(scope);
        return std::unexpected(AppError(AppErrorKind::work_item_metadata_unavailable));
    }
    auto const authorized = TRY(authorizer_->auth_authorize_request(scope.org_name));
    TRY(authorizer_->auth_check_session_generation(authorized.generation));

    auto const url = TRY(work_item_api_url(scope, {"_apis", "wit", "workitems", std::to_string(id)}, api_version));
    // The service tests the revision again, so a change made in between is refused there.
    nlohmann::json patch = nlohmann::json::array({
        {{"op", "test"}, {"path", "/rev"}, {"value", expected_revision}},
        {{"op", "add"}, {"path", "/fields/System.State"}, {"value", target_state}},
    });
    // A JSON Patch has its own media type, so the header is pushed explicitly; the other JSON
    // bodies sent from here do without this step.
    auto request = http::http_request_push_header(work_item_request(http::HttpMethod::patch, url, authorized.header),
                                                  "Content-Type", "application/json-patch+json");
    request = http::http_request_set_json_body(std::move(request), std::move(patch));
    // Sent once: if a first patch succeeded and its answer was lost, a second would fail the
    // revision test and report a conflict for a change that had gone through.
    auto sent = ado_send_once(config_, std::move(request));
    if (!sent) {
        switch (sent.error().kind()) {
        case AppErrorKind::ado_forbidden: return std::unexpected(AppError(AppErrorKind::work_item_scope_required));
        case AppErrorKind::ado_not_found: return std::unexpected(AppError(AppErrorKind::work_item_not_found));
        // The service refused a state that the local rows allowed, so those rows may be out of
        // date; they are dropped as well as the error being translated.
        case AppErrorKind::ado_bad_request:
            invalidate_work_item_type_states(scope);
            return std::unexpected(AppError(AppErrorKind::work_item_rule_rejected));
        // The shared sender reports a conflict under this kind; for this request it is passed on
        // as a revision conflict.
        case AppErrorKind::vote_conflict: return std::unexpected(AppError(AppErrorKind::work_item_revision_conflict));
        default: return std::unexpected(std::move(sent).error());
        }
    }
    // Parsed only to confirm that the answer is a work item; the value is discarded, and the
    // detail comes from the read below.
    TRY(json::parse_response_body<RawWorkItem>(sent->body));
    TRY(authorizer_->auth_check_session_generation(authorized.generation));
    // The change is already made at this point, so an error from this read, or from the two checks
    // above, does not mean that the state is unchanged.
    return get_work_item(scope, id);
}

Result<WorkItemUpdatePage> AdoWorkItemRepository::list_work_item_updates(
    RepositoryScopeDto const& scope, std::uint32_t id, std::uint32_t skip)
{
    auto const authorized = TRY(authorizer_->auth_authorize_request(scope.org_name));
    std::string const skip_text = std::to_string(skip);
    auto const url = TRY(work_item_api_url(scope, {"_apis", "wit", "workItems", std::to_string(id), "updates"},
                                           api_version, {{"$top", "26"}, {"$skip", skip_text}}));
    auto answer = TRY(send_and_read<ValueList<RawUpdate>>(
        config_, work_item_request(http::HttpMethod::get, url, authorized.header), SendMode::retry));
    TRY(authorizer_->auth_check_session_generation(authorized.generation));
    WorkItemUpdatePage page;
    // With skip 50 and 26 updates returned, 25 are shown and next_offset becomes 75. With 25 or
    // fewer returned, next_offset stays unset and the history ends.
    for (std::size_t i = 0; i < answer.value.size() && i < updates_page; ++i) {
        auto& raw = answer.value[i];
        // The names are moved out of the raw update, which is not used again; its field changes
        // are only read to form the message.
        page.updates.push_back({raw.id, {std::move(raw.revised_by.display_name), std::move(raw.revised_by.unique_name)},
                                raw.revised_date, work_item_update_message(raw.fields)});
    }
    if (answer.value.size() > updates_page)
        page.next_offset = skip + updates_page;
    return page;
}

// Pages by the service's token rather than by an offset. The caller hands back the token of the
// previous page, or none for the first.
Result<WorkItemCommentPage> AdoWorkItemRepository::list_work_item_comments(
    RepositoryScopeDto const& scope, std::uint32_t id, std::optional<std::string_view> continuation_token)
{
    auto const authorized = TRY(authorizer_->auth_authorize_request(scope.org_name));
    // The token comes from the caller and goes into the address, so its length in bytes and its
    // characters are checked before the URL is built.
    if (continuation_token &&
        (continuation_token->size() > longest_continuation_token || holds_control_character(*continuation_token)))
        return std::unexpected(AppError::mapping_failed("continuationToken"));
    std::string const id_text = std::to_string(id);
    // Without a token the parameter is left out altogether; it is not sent with an empty value.
    // Page size and order are the same in both forms.
    auto const url = TRY(continuation_token
                             ? work_item_api_url(scope, {"_apis", "wit", "workItems", id_text, "comments"},
                                                 comments_api_version,
                                                 {{"$top", "25"}, {"order", "desc"}, {"continuationToken", *continuation_token}})
                             : work_item_api_url(scope, {"_apis", "wit", "workItems", id_text, "comments"},
                                                 comments_api_version, {{"$top", "25"}, {"order", "desc"}}));
    auto answer = TRY(send_and_read<RawComments>(
        config_, work_item_request(http::HttpMethod::get, url, authorized.header), SendMode::retry));
    TRY(authorizer_->auth_check_session_generation(authorized.generation));
    WorkItemCommentPage page;
    // A comment that names no id fails the whole page, so no entry is dropped silently.
    for (auto& raw : answer.comments)
        page.comments.push_back(TRY(work_item_comment_from_raw(std::move(raw))));
    page.continuation_token = std::move(answer.continuation_token);
    return page;
}

Result<WorkItemComment> AdoWorkItemRepository::add_work_item_comment(
    RepositoryScopeDto const& scope, std::uint32_t id, std::string_view text)
{
    auto const authorized = TRY(authorizer_->auth_authorize_request(scope.org_name));
    auto const url = TRY(work_item_api_url(scope, {"_apis", "wit", "workItems", std::to_string(id), "comments"},
                                           comments_api_version));
    auto request = http::http_request_set_json_body(
        work_item_request(http::HttpMethod::post, url, authorized.header), nlohmann::json{{"text", text}});
    // Sent once: a repeated comment would be posted twice.
    auto sent = ado_send_once(config_, std::move(request));
    if (!sent) {
        switch (sent.error().kind()) {
        case AppErrorKind::ado_forbidden: return std::unexpected(AppError(AppErrorKind::work_item_scope_required));
        case AppErrorKind::ado_not_found: return std::unexpected(AppError(AppErrorKind::work_item_not_found));
        // In these three cases the comment may or may not have been posted. They share one error
        // kind, so the caller can tell this from a plain refusal, after which trying again cannot
        // duplicate anything.
        case AppErrorKind::ado_server_error:
        case AppErrorKind::network_offline:
        case AppErrorKind::write_outcome_unknown:
            return std::unexpected(AppError(AppErrorKind::work_item_comment_outcome_unknown));
        default: return std::unexpected(std::move(sent).error());
        }
    }
    // The service has accepted the comment by now. An error from the parsing, the generation check
    // or the mapping below therefore does not mean that nothing was posted.
    auto raw = TRY(json::parse_response_body<RawComment>(sent->body));
    TRY(authorizer_->auth_check_session_generation(authorized.generation));
    return work_item_comment_from_raw(std::move(raw));
}

} // namespace brinkel::ado
