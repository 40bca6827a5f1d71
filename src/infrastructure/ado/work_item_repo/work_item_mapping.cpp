/*
 * Turns the service's raw work items and comments into the program's own records, and builds the
 * query texts, web addresses and update messages that go with them. The summary methods read the
 * field map through small lookup helpers that treat an absent field and one of the wrong type
 * alike, then take colours and categories from the type and state rows the caller supplies. A
 * missing required field ends the mapping with an error naming it; an optional one stays unset.
 * For lists, group_open_states prepares the groups that work_item_list_query turns into one query.
 * Nothing here keeps state between calls.
 */
#include "infrastructure/ado/work_item_repo/work_item_mapping.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

#include "domain/white_space.hpp"
#include "infrastructure/ado/work_item_repo/html_cleaning.hpp"
#include "infrastructure/http/service_endpoints.hpp"
#include "support/ascii_case.hpp"
#include "support/rfc3339.hpp"
#include "support/url.hpp"

namespace brinkel::ado {
namespace {

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Gives the first row that matches both names without regard to letter case, or null. The pointer
// leads into the caller's rows and is valid as long as they are.
WorkItemTypeState const* state_row(std::span<WorkItemTypeState const> rows, std::string_view type, std::string_view state)
{
    auto const found = std::ranges::find_if(rows, [&](WorkItemTypeState const& row) {
        return equals_ignoring_ascii_case(row.work_item_type, type) && equals_ignoring_ascii_case(row.name, state);
    });
    return found == rows.end() ? nullptr : &*found;
}

// Keeps the first failure and goes on with an empty text, so a caller can read several fields and
// test error once. A field that is present but empty is no failure.
std::string required_text(json::ValueMap const& fields, std::string_view name, std::optional<AppError>& error)
{
    auto text = work_item_field_text(fields, name);
    if (!text && !error)
        error = AppError::mapping_failed(std::string(name));
    return text.value_or(std::string());
}

// Doubling a quote is how WIQL writes one inside a literal: Can't start becomes 'Can''t start'.
// Without it, a state name with a quote would end the literal early.
std::string wiql_quoted(std::string_view text)
{
    std::string out = "'";
    for (char const c : text) {
        out += c;
        if (c == '\'')
            out += '\'';
    }
    out += '\'';
    return out;
}

// Whatever is not one of the three listed counts as open, including an empty or unfamiliar
// category, so such states still appear in lists.
bool is_open_category(std::string_view category)
{
    std::string const lower = ascii_lower(category);
    return lower != "completed" && lower != "removed" && lower != "unknown";
}

// Compact JSON with every double quote at either end removed.
std::string change_text(std::optional<nlohmann::json> const& value)
{
    if (!value || value->is_null())
        return {};
    std::string text = value->dump();
    std::size_t begin = 0;
    while (begin < text.size() && text[begin] == '"')
        ++begin;
    std::size_t end = text.size();
    // The bound on begin matters for an empty string: it is dumped as two quotes, the first loop
    // consumes both, and this one must then stop at once to give an empty text.
    while (end > begin && text[end - 1] == '"')
        --end;
    return text.substr(begin, end - begin);
}

} // namespace

// Gives one "#" and six hex digits with their letter case kept: both "ff0000" and "#ff0000" give
// "#ff0000". Another length, such as "#fff", gives malformed_color and not an error, so a bad
// colour never stops a mapping.
std::string normalize_work_item_color(std::string_view text)
{
    std::string_view color = trim_white_space(text);
    while (color.starts_with('#'))
        color.remove_prefix(1);
    if (color.size() == 6 && std::ranges::all_of(color, is_hex_digit))
        return "#" + std::string(color);
    return std::string(malformed_color);
}

// The pointer leads into the map and must not be kept beyond it. A JSON null that is present gives
// a pointer, not nullptr, so callers test the type as well.
nlohmann::json const* work_item_field(json::ValueMap const& fields, std::string_view name)
{
    auto const found = fields.find(std::string(name));
    return found == fields.end() ? nullptr : &found->second;
}

std::optional<std::string> work_item_field_text(json::ValueMap const& fields, std::string_view name)
{
    auto const* value = work_item_field(fields, name);
    if (value == nullptr || !value->is_string())
        return std::nullopt;
    return value->get<std::string>();
}

// None stands for absent, not a string and not a date alike; the caller decides whether that is an
// error.
std::optional<UtcInstant> work_item_field_instant(json::ValueMap const& fields, std::string_view name)
{
    auto const text = work_item_field_text(fields, name);
    if (!text)
        return std::nullopt;
    auto const instant = parse_rfc3339(*text);
    return instant ? std::optional<UtcInstant>(*instant) : std::nullopt;
}

// A display name is needed for an identity. Without one the whole value is dropped, even if it has
// a uniqueName; a missing uniqueName merely stays unset.
std::optional<IdentitySummary> identity_summary_from_value(nlohmann::json const* value)
{
    if (value == nullptr || !value->is_object())
        return std::nullopt;
    auto const name = value->find("displayName");
    if (name == value->end() || !name->is_string())
        return std::nullopt;
    IdentitySummary out{name->get<std::string>(), std::nullopt};
    if (auto const unique = value->find("uniqueName"); unique != value->end() && unique->is_string())
        out.unique_name = unique->get<std::string>();
    return out;
}

// The path is organisation, project, _workitems, edit, id. The base's empty last segment is
// removed first, as in work_item_api_url, to avoid a double slash.
Result<std::string> work_item_web_url(RepositoryScopeDto const& scope, std::uint32_t id)
{
    // The base is a constant of the program; it always parses.
    auto url = parse_url(http::service_endpoints().organization_base).value();
    if (!url.path.empty() && url.path.back().empty())
        url.path.pop_back();
    std::string const id_text = std::to_string(id);
    for (std::string_view const segment : {std::string_view(scope.org_name), std::string_view(scope.project_id),
                                           std::string_view("_workitems"), std::string_view("edit"),
                                           std::string_view(id_text)}) {
        if (!url.push_path_segment(segment))
            return std::unexpected(AppError::mapping_failed("url"));
    }
    return url.href();
}

// The record's id wins over its comment_id, and having neither is an error. The text goes through
// sanitize_work_item_html before it is stored, so code that uses the comment does not see the raw
// markup.
Result<WorkItemComment> work_item_comment_from_raw(RawComment raw)
{
    auto const id = raw.id ? raw.id : raw.comment_id;
    if (!id)
        return std::unexpected(AppError::mapping_failed("id"));
    return WorkItemComment{*id, sanitize_work_item_html(std::move(raw.text)).html,
                           {std::move(raw.created_by.display_name), std::move(raw.created_by.unique_name)},
                           raw.created_date};
}

// With several required fields missing, the error names the first in this order: state, type,
// title, changed date. Missing rows are no error; they just lead to the fallback colours and
// category.
Result<WorkItemSummary> work_item_summary_from_raw(
    RawWorkItem const& raw, std::span<WorkItemTypeState const> rows, RepositoryScopeDto const& scope)
{
    auto const& fields = raw.fields;
    std::optional<AppError> error;
    WorkItemSummary out;
    out.state = required_text(fields, "System.State", error);
    out.work_item_type = required_text(fields, "System.WorkItemType", error);
    if (error)
        return std::unexpected(*error);
    auto const* row = state_row(rows, out.work_item_type, out.state);
    // Looked up by type alone, so an item whose state has no row still gets its type's colour
    // while its state colour falls back.
    auto const type_row = std::ranges::find_if(
        rows, [&](WorkItemTypeState const& r) { return equals_ignoring_ascii_case(r.work_item_type, out.work_item_type); });
    out.type_color = type_row == rows.end() ? std::string(unknown_type_color) : type_row->type_color;
    out.title = required_text(fields, "System.Title", error);
    if (error)
        return std::unexpected(*error);
    out.state_color = row != nullptr ? row->color : std::string(unknown_type_color);
    out.state_category = row != nullptr ? row->category : std::string("unknown");
    out.assigned_to = identity_summary_from_value(work_item_field(fields, "System.AssignedTo"));
    // Only an integer written without fraction or exponent, within 32 bits.
    if (auto const* priority = work_item_field(fields, "Microsoft.VSTS.Common.Priority");
        priority != nullptr && priority->is_number_integer()) {
        // The unsigned case is tested apart because a huge value would wrap if read as signed:
        // 18446744073709551615 would become -1 and pass the range test.
        bool const fits = priority->is_number_unsigned()
                              ? priority->get<std::uint64_t>() <= std::numeric_limits<std::int32_t>::max()
                              : priority->get<std::int64_t>() >= std::numeric_limits<std::int32_t>::min() &&
                                    priority->get<std::int64_t>() <= std::numeric_limits<std::int32_t>::max();
        if (fits)
            out.priority = static_cast<std::int32_t>(priority->get<std::int64_t>());
    }
    out.severity = work_item_field_text(fields, "Microsoft.VSTS.Common.Severity");
    // Effort comes first, and RemainingWork is read just when Effort is absent or not a number. An
    // Effort of 0 is a number and ends the search.
    for (std::string_view const name : {"Microsoft.VSTS.Scheduling.Effort", "Microsoft.VSTS.Scheduling.RemainingWork"}) {
        auto const* effort = work_item_field(fields, name);
        if (effort != nullptr && effort->is_number()) {
            out.effort = effort->get<double>();
            break;
        }
    }
    out.due_date = work_item_field_instant(fields, "Microsoft.VSTS.Scheduling.DueDate");
    out.iteration_path = work_item_field_text(fields, "System.IterationPath");
    // Required, unlike the due date above, which stays unset when it is absent or cannot be
    // parsed.
    auto const changed = work_item_field_instant(fields, "System.ChangedDate");
    if (!changed)
        return std::unexpected(AppError::mapping_failed("System.ChangedDate"));
    out.changed_at = *changed;
    out.web_url = TRY(work_item_web_url(scope, raw.id));
    out.id = raw.id;
    out.rev = raw.rev;
    return out;
}

// More lenient than work_item_summary_from_raw about the title, which may be missing and is then
// empty. Both colours come from the one row that matches type and state, so an unknown state loses
// the type's colour too, and the fallback here is malformed_color.
Result<WorkItemPreviewSummary> work_item_relation_summary_from_raw(
    RawWorkItem const& raw, std::span<WorkItemTypeState const> rows)
{
    auto const& fields = raw.fields;
    WorkItemPreviewSummary out;
    auto type = work_item_field_text(fields, "System.WorkItemType");
    if (!type)
        return std::unexpected(AppError::mapping_failed("System.WorkItemType"));
    auto state = work_item_field_text(fields, "System.State");
    if (!state)
        return std::unexpected(AppError::mapping_failed("System.State"));
    auto const* row = state_row(rows, *type, *state);
    out.title = work_item_field_text(fields, "System.Title").value_or(std::string());
    out.type_color = row != nullptr ? row->type_color : std::string(malformed_color);
    out.state_color = row != nullptr ? row->color : std::string(malformed_color);
    out.assigned_to = identity_summary_from_value(work_item_field(fields, "System.AssignedTo"));
    auto const changed = work_item_field_instant(fields, "System.ChangedDate");
    if (!changed)
        return std::unexpected(AppError::mapping_failed("System.ChangedDate"));
    out.changed_at = *changed;
    out.id = raw.id;
    out.work_item_type = std::move(*type);
    out.state = std::move(*state);
    return out;
}

// A type whose states are all closed gets no group, so the groups returned have at least one
// state. States keep the order of the rows, and repeats are left for collect_wiql_or_clauses to
// remove.
std::vector<OpenStates> group_open_states(std::span<WorkItemTypeState const> rows)
{
    std::map<std::string, std::vector<std::string>> by_type; // byte order of the names
    for (auto const& row : rows) {
        if (is_open_category(row.category))
            by_type[row.work_item_type].push_back(row.name);
    }
    std::vector<OpenStates> out;
    for (auto& [type, states] : by_type)
        out.push_back({type, std::move(states)});
    return out;
}

// Expects at least one state in each group, as group_open_states gives, because the IN list is
// written regardless.
std::vector<std::string> collect_wiql_or_clauses(std::span<OpenStates const> groups)
{
    std::vector<std::string> clauses;
    for (auto const& group : groups) {
        std::vector<std::string> states = group.states;
        if (states.size() > 1) {
            // std::unique drops just adjacent repeats, so the sort must come first; it also makes
            // the text independent of row order. New, Active, New becomes 'Active','New'.
            std::ranges::sort(states);
            states.erase(std::unique(states.begin(), states.end()), states.end());
        }
        std::string list;
        for (auto const& state : states) {
            if (!list.empty())
                list += ',';
            list += wiql_quoted(state);
        }
        clauses.push_back("([System.WorkItemType] = " + wiql_quoted(group.work_item_type) + " AND [System.State] IN (" + list +
                          "))");
    }
    return clauses;
}

// The clauses are joined by OR inside parentheses, which the project and assignment conditions
// need: AND binds tighter, so without them the later clauses would match on their own. Pass at
// least one group, since the parentheses are written in either case. The service fills in @Project
// and @Me.
std::string work_item_list_query(std::span<OpenStates const> groups, WorkItemAssignmentScope assignment)
{
    std::string query = "SELECT [System.Id] FROM WorkItems WHERE [System.TeamProject] = @Project";
    switch (assignment) {
    case WorkItemAssignmentScope::assigned_to_me: query += " AND [System.AssignedTo] = @Me"; break;
    case WorkItemAssignmentScope::unassigned: query += " AND [System.AssignedTo] = ''"; break;
    case WorkItemAssignmentScope::all: break;
    }
    query += " AND (";
    bool first = true;
    for (auto const& clause : collect_wiql_or_clauses(groups)) {
        if (!first)
            query += " OR ";
        query += clause;
        first = false;
    }
    query += ") ORDER BY [System.ChangedDate] DESC";
    return query;
}

// Describes one change, the first in map order that is in the list and has a new value.
// "Microsoft" sorts before "System", so a change of priority from 2 to 1 together with a new state
// gives "Priority: 2 → 1". A cleared field is passed over.
std::string work_item_update_message(ChangeMap const& changes)
{
    static constexpr std::array<std::string_view, 7> shown{"System.Title", "System.State", "System.AssignedTo",
                                                          "System.IterationPath", "System.Tags",
                                                          "Microsoft.VSTS.Common.Priority",
                                                          "Microsoft.VSTS.Common.Severity"};
    for (auto const& [name, change] : changes) { // the map walks names in byte order
        if (std::ranges::find(shown, name) == shown.end() || !change.new_value || change.new_value->is_null())
            continue;
        std::string message = name.substr(name.rfind('.') + 1) + ": " + change_text(change.old_value) + " → " +
                              change_text(change.new_value);
        // At most 512 characters: 511 and an ellipsis.
        std::size_t characters = 0;
        // Counts UTF-8 characters and not bytes: continuation bytes have the form 10xxxxxx and are
        // skipped, so the arrow's three bytes count as one.
        for (std::size_t i = 0; i < message.size(); ++i) {
            if ((static_cast<unsigned char>(message[i]) & 0xC0) == 0x80)
                continue;
            // Here i is the first byte of the 512th character, so cutting at it cannot split one.
            // The inner loop counts the characters from here on: with exactly one left the message
            // has 512 and stays whole, with more it is cut to 511 and the ellipsis.
            if (characters == 511) {
                std::size_t rest = i;
                std::size_t more = 0;
                for (std::size_t j = i; j < message.size(); ++j)
                    more += (static_cast<unsigned char>(message[j]) & 0xC0) != 0x80;
                if (more > 1) {
                    message.resize(rest);
                    message += "…";
                }
                break;
            }
            ++characters;
        }
        return message;
    }
    return "Work item updated";
}

} // namespace brinkel::ado
