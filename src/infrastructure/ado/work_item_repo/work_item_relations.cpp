// The relations of a work item: link rows, previews, targets and addresses. The front end
// names a relation by its place in the source's list at one revision; the address always
// comes from the service's answer.

#include <algorithm>
#include <map>

#include "infrastructure/ado/work_item_repo/ado_work_item_repository.hpp"
#include "infrastructure/ado/work_item_repo/html_cleaning.hpp"
#include "infrastructure/ado/work_item_repo/work_item_links.hpp"
#include "infrastructure/ado/work_item_repo/work_item_mapping.hpp"

namespace brinkel::ado {
namespace {

// Bounds both the rows of one page and the ids in its batch read.
constexpr std::uint32_t links_page = 20;

// Makes one row per relation, in page order, from data already loaded. A target that cannot be
// shown gets a status in its own row, so one bad link does not fail the page.
std::vector<WorkItemLinkRow> work_item_rows_from_batch(std::span<WorkItemRelation const> page, std::uint32_t start,
    std::map<std::uint32_t, RawWorkItem const*> const& items, ScopeProject const& project,
    std::span<WorkItemTypeState const> rows)
{
    std::vector<WorkItemLinkRow> out;
    for (std::size_t i = 0; i < page.size(); ++i) {
        auto const& relation = page[i];
        WorkItemLinkRow row;
        // The place in the source's full list, not in the page: with start 20, the fourth row gets
        // 23. relation_at later uses this number as its index.
        row.relation_index = start + i;
        row.relation_type = relation.relation_type;
        row.label = relation.label;
        row.target_id = relation.target_id;
        // Judged by the address alone, so a row may be openable whatever its kind or status.
        row.can_open_external = is_trusted_ado_link(relation.url);
        if (!relation.target_id) {
            row.kind = WorkItemLinkKind::external;
            row.status = WorkItemLinkStatus::unsupported;
        } else {
            row.kind = WorkItemLinkKind::work_item;
            auto const found = items.find(*relation.target_id);
            // The batch answer held no item with this id; the row keeps its target_id but has no
            // summary.
            if (found == items.end()) {
                row.status = WorkItemLinkStatus::unavailable;
            } else if (!work_item_project_matches(
                           project, work_item_field_text(found->second->fields, "System.TeamProject").value_or(""))) {
                row.status = WorkItemLinkStatus::different_project;
            } else if (auto summary = work_item_relation_summary_from_raw(*found->second, rows)) {
                row.status = WorkItemLinkStatus::ready;
                row.summary = std::move(*summary);
            } else {
                // The item was found but could not be mapped; the error itself is dropped and only
                // this row is affected.
                row.status = WorkItemLinkStatus::unavailable;
            }
        }
        out.push_back(std::move(row));
    }
    return out;
}

} // namespace

// The common entry for the relation methods: it reads the source afresh and checks ids, project
// and revision in that order. A source in another project is thus reported as out of scope even
// when its revision differs too.
Result<AdoWorkItemRepository::RelationSource> AdoWorkItemRepository::load_relation_source(
    RepositoryScopeDto const& scope, ScopeProject const& project, std::uint32_t source_id, std::uint32_t source_revision)
{
    // Zero stands for no item and no revision here, and is refused before any request is made.
    if (source_id == 0 || source_revision == 0)
        return std::unexpected(AppError::ado_bad_request("work item relation source"));
    auto const source = TRY(get_raw_work_item(scope, source_id, true));
    if (!work_item_project_matches(project, work_item_field_text(source.fields, "System.TeamProject").value_or("")))
        return std::unexpected(AppError(AppErrorKind::work_item_relation_out_of_scope));
    // An index is meaningful at one revision only: if entry 2 were removed, the old entry 3 would
    // answer to index 2. A differing revision is refused, so an index cannot silently pick another
    // link.
    if (source.rev != source_revision)
        return std::unexpected(AppError(AppErrorKind::work_item_relation_changed));
    return RelationSource{source.rev, collect_work_item_relations(source.relations, scope)};
}

Result<WorkItemRelation> AdoWorkItemRepository::relation_at(
    RepositoryScopeDto const& scope, ScopeProject const& project, WorkItemRelationRef const& relation)
{
    auto source = TRY(load_relation_source(scope, project, relation.source_id, relation.source_revision));
    // Indexes start at zero, so with 5 relations, 4 is the last one accepted. Anything beyond is
    // reported like a changed source.
    if (relation.relation_index >= source.relations.size())
        return std::unexpected(AppError(AppErrorKind::work_item_relation_changed));
    // A list element is not moved on return by itself; the explicit move avoids a copy, and the
    // source list is discarded right after.
    return std::move(source.relations[relation.relation_index]);
}

Result<std::uint32_t> AdoWorkItemRepository::resolve_work_item_relation(
    RepositoryScopeDto const& scope, ScopeProject const& project, WorkItemRelationRef const& relation)
{
    auto const entry = TRY(relation_at(scope, project, relation));
    // Links without a work item id, listed as external rows, have nothing to resolve to.
    if (!entry.target_id)
        return std::unexpected(AppError(AppErrorKind::work_item_relation_out_of_scope));
    return *entry.target_id;
}

Result<std::string> AdoWorkItemRepository::get_work_item_relation_url(
    RepositoryScopeDto const& scope, ScopeProject const& project, WorkItemRelationRef const& relation)
{
    auto entry = TRY(relation_at(scope, project, relation));
    auto const parsed = parse_ado_link_url(entry.url);
    // The host must equal one of the two known hosts; an address that does not parse is refused in
    // the same way. No target id is needed, so external rows can be opened too.
    if (!parsed || (parsed->host != ado_service_host() && parsed->host != ado_artifact_host()))
        return std::unexpected(AppError(AppErrorKind::work_item_relation_out_of_scope));
    // The address that passed the check, as the parser writes it.
    return parsed->url.href();
}

// Follows the relation to its target, reads that item and returns a short summary with the
// description as plain text.
Result<WorkItemRelationPreview> AdoWorkItemRepository::preview_work_item_relation(
    RepositoryScopeDto const& scope, ScopeProject const& project, WorkItemRelationRef const& relation)
{
    std::uint32_t const target_id = TRY(resolve_work_item_relation(scope, project, relation));
    auto const target = TRY(get_raw_work_item(scope, target_id, false));
    // The earlier check covered the source's project only; a link may lead into another project,
    // so the target is tested as well.
    if (!work_item_project_matches(project, work_item_field_text(target.fields, "System.TeamProject").value_or("")))
        return std::unexpected(AppError(AppErrorKind::work_item_relation_out_of_scope));
    // Type states are optional here: if they cannot be loaded, the preview is made with no rows,
    // whereas get_work_item fails.
    auto rows = load_work_item_type_states(scope).value_or(std::vector<WorkItemTypeState>{});
    WorkItemRelationPreview preview;
    preview.summary = TRY(work_item_relation_summary_from_raw(target, rows));
    auto description = work_item_description_text(work_item_field_text(target.fields, "System.Description"));
    preview.description_text = std::move(description.text);
    preview.truncated = description.truncated;
    return preview;
}

// Loads the whole relation list, cuts one page from it and fetches that page's targets in a single
// batch. Relation indexes and the next offset refer to the full list at the checked revision.
Result<WorkItemLinkPage> AdoWorkItemRepository::list_work_item_links(RepositoryScopeDto const& scope,
    ScopeProject const& project, std::uint32_t source_id, std::uint32_t source_revision, std::uint32_t offset)
{
    auto const source = TRY(load_relation_source(scope, project, source_id, source_revision));
    std::size_t const count = source.relations.size();
    // Clamping keeps the span inside the list. With 45 relations, offset 40 gives 40 to 45, and
    // offset 60 gives an empty page, not an error.
    std::size_t const begin = std::min<std::size_t>(offset, count);
    std::size_t const end = std::min<std::size_t>(begin + links_page, count);
    std::span<WorkItemRelation const> const page(source.relations.data() + begin, end - begin);

    std::vector<std::uint32_t> ids;
    for (auto const& relation : page) {
        if (relation.target_id)
            ids.push_back(*relation.target_id);
    }
    // unique removes only neighbouring duplicates, so the sort must come first: 7, 3, 7 becomes 3,
    // 7. Both relations to 7 still get their own row.
    std::ranges::sort(ids);
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());

    std::vector<RawWorkItem> items;
    if (!ids.empty()) {
        auto const authorized = TRY(authorizer_->auth_authorize_request(scope.org_name));
        static std::vector<std::string_view> const fields{"System.Id", "System.Title", "System.WorkItemType",
                                                          "System.State", "System.AssignedTo", "System.ChangedDate",
                                                          "System.TeamProject"};
        items = TRY(read_batch(scope, authorized, fields, ids));
    }
    std::map<std::uint32_t, RawWorkItem const*> by_id;
    // The map points into items, which must stay unchanged until the rows are built. If an id came
    // twice, the first entry would be kept.
    for (auto const& item : items)
        by_id.emplace(item.id, &item);
    std::vector<WorkItemTypeState> rows;
    // Needed only for summaries, so the load is skipped when no target was read; a failure leaves
    // the rows empty and the page goes on.
    if (!items.empty())
        rows = load_work_item_type_states(scope).value_or(std::vector<WorkItemTypeState>{});

    WorkItemLinkPage out;
    out.source_revision = source.rev;
    out.rows = work_item_rows_from_batch(page, static_cast<std::uint32_t>(begin), by_id, project, rows);
    // Widened before adding, so that an offset near the 32-bit limit does not wrap where size_t is
    // 64 bits. With 45 relations, offset 20 gives 40 as the next offset, and offset 40 gives none.
    if (static_cast<std::size_t>(offset) + links_page < count)
        out.next_offset = offset + links_page;
    return out;
}

} // namespace brinkel::ado
