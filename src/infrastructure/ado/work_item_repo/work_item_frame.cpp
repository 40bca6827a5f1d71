// The address builder, the sending and reading frame, the sign-in generation and the
// type metadata with its day-long cache.

#include <set>

#include "infrastructure/ado/work_item_repo/ado_work_item_repository.hpp"
#include "infrastructure/ado/work_item_repo/work_item_frame.hpp"
#include "infrastructure/ado/work_item_repo/work_item_mapping.hpp"
#include "infrastructure/cache/cache_keys.hpp"
#include "infrastructure/http/service_endpoints.hpp"
#include "support/ascii_case.hpp"
#include "support/json/parse_response_body.hpp"
#include "support/url.hpp"

namespace brinkel::ado {

// Builds base, organisation, project, the given segments, then the query, with api-version first
// and the caller's pairs in the order given. The first segment that is refused ends the build with
// a mapping error, so no partly built address leaves this method. The string views have to stay
// valid just for the length of the call, because the result is an owned string.
Result<std::string> work_item_api_url(RepositoryScopeDto const& scope, std::initializer_list<std::string_view> segments,
                                      std::string_view version,
                                      std::initializer_list<std::pair<std::string_view, std::string_view>> query)
{
    auto url = parse_url(http::service_endpoints().organization_base);
    if (!url || url->has_opaque_path)
        return std::unexpected(AppError::mapping_failed("url"));
    // A base that ends in a slash has an empty last path segment. Left in place, it would put a
    // double slash before the organisation name.
    if (!url->path.empty() && url->path.back().empty())
        url->path.pop_back();
    // A refused segment (a dot segment) would send the request outside the scope's project.
    if (!url->push_path_segment(scope.org_name) || !url->push_path_segment(scope.project_id))
        return std::unexpected(AppError::mapping_failed("url"));
    for (std::string_view const segment : segments) {
        if (!url->push_path_segment(segment))
            return std::unexpected(AppError::mapping_failed("url"));
    }
    url->append_query_pair("api-version", version);
    for (auto const& [name, value] : query)
        url->append_query_pair(name, value);
    return url->href();
}

// The two replaced errors are built anew from their kind alone, so nothing else of the original
// error reaches the caller. send_and_read runs this before it parses the body, so a failed send
// never gets as far as the parser.
Result<http::HttpResponse> remap_work_item_errors(Result<http::HttpResponse> sent)
{
    if (sent)
        return sent;
    switch (sent.error().kind()) {
    case AppErrorKind::ado_forbidden: return std::unexpected(AppError(AppErrorKind::work_item_scope_required));
    case AppErrorKind::ado_not_found: return std::unexpected(AppError(AppErrorKind::work_item_not_found));
    default: return sent;
    }
}

http::HttpRequest work_item_request(http::HttpMethod method, std::string url, std::string authorization)
{
    auto request = http::http_request(method, std::move(url), std::move(authorization));
    request.max_body_bytes = work_item_body_limit;
    return request;
}

// The metadata cache may be null, and its uses below test for that. The authorizer is dereferenced
// without a test, so it must be set.
AdoWorkItemRepository::AdoWorkItemRepository(AdoClientConfig config, std::shared_ptr<RequestAuthorizer> authorizer,
                                             std::shared_ptr<cache::CacheManager> metadata_cache)
    : config_(std::move(config)), authorizer_(std::move(authorizer)), metadata_cache_(std::move(metadata_cache))
{
}

// Gives the generation number of the present sign-in. A caller that works in several steps can
// keep it and hand it to check_session_epoch later, to learn whether the sign-in is still the same
// one.
Result<std::uint64_t> AdoWorkItemRepository::session_epoch(std::string_view org_name)
{
    auto const authorized = TRY(authorizer_->auth_authorize_request(org_name));
    return authorized.generation;
}

Status AdoWorkItemRepository::check_session_epoch(std::uint64_t epoch)
{
    return authorizer_->auth_check_session_generation(epoch);
}

namespace {

// The fields are filled by position: type, type colour, state name, state colour, category.
// records_from_rows uses the same order, and a change to either struct's member order must be
// carried through both, since strings swapped by mistake would still compile.
std::vector<WorkItemTypeState> rows_from_records(std::vector<cache::MetadataRecord>&& records)
{
    std::vector<WorkItemTypeState> rows;
    rows.reserve(records.size());
    for (auto& r : records)
        rows.push_back({std::move(r.work_item_type), std::move(r.type_color), std::move(r.name), std::move(r.color),
                        std::move(r.category)});
    return rows;
}

std::vector<cache::MetadataRecord> records_from_rows(std::vector<WorkItemTypeState> const& rows)
{
    std::vector<cache::MetadataRecord> records;
    records.reserve(rows.size());
    for (auto const& r : rows)
        records.push_back({r.work_item_type, r.type_color, r.name, r.color, r.category});
    return records;
}

} // namespace

// Answers from the cache when it holds an unexpired entry that decodes; otherwise asks for the
// type list and then, one request after another, for the states of each type. An entry that does
// not decode counts as a miss and is overwritten by the next successful fetch. An error in one of
// the requests discards the rows gathered so far, so a partial list is neither returned nor
// cached.
Result<std::vector<WorkItemTypeState>> AdoWorkItemRepository::fetch_work_item_type_states(
    RepositoryScopeDto const& scope, AuthorizedRequest const& authorized)
{
    using Family = cache::WorkItemMetadataFamily;
    std::string const key = Family::key(scope.account_id, scope.org_name, scope.project_id);
    if (metadata_cache_) {
        if (auto entry = metadata_cache_->get(key); entry && !entry->expired) {
            if (auto records = Family::decode(entry->payload))
                return rows_from_records(std::move(*records));
        }
    }

    auto const types_url = TRY(work_item_api_url(scope, {"_apis", "wit", "workitemtypes"}, api_version));
    auto const types = TRY(send_and_read<ValueList<TypeEntry>>(
        config_, work_item_request(http::HttpMethod::get, types_url, authorized.header), SendMode::retry));
    // Checked after the answer is read, because the sign-in can change while the request is under
    // way. The same check follows each states request below, so rows fetched under an earlier
    // sign-in do not reach the cache.
    TRY(authorizer_->auth_check_session_generation(authorized.generation));

    std::vector<WorkItemTypeState> rows;
    // Holds the type and state pairs already taken, in lower case, so a repeat that differs in
    // letter case is dropped and the first spelling stays. state_row matches without regard to
    // case too, so a second such row could not be found by it.
    std::set<std::string> taken;
    for (auto const& type : types.value) {
        // A type without a colour gets unknown_type_color, while a colour that is present but not
        // six hex digits gets malformed_color from the normaliser.
        std::string const type_color =
            type.color ? normalize_work_item_color(*type.color) : std::string(unknown_type_color);
        auto const states_url = TRY(work_item_api_url(scope, {"_apis", "wit", "workitemtypes", type.name, "states"},
                                                      api_version, {{"$top", "200"}}));
        auto const states = TRY(send_and_read<ValueList<StateEntry>>(
            config_, work_item_request(http::HttpMethod::get, states_url, authorized.header), SendMode::retry));
        TRY(authorizer_->auth_check_session_generation(authorized.generation));
        for (auto const& state : states.value) {
            std::string row_key = ascii_lower(type.name);
            // The zero byte keeps the two names apart: without it, type "ab" with state "c" and
            // type "a" with state "bc" would both give "abc".
            row_key += '\0';
            row_key += ascii_lower(state.name);
            if (!taken.insert(std::move(row_key)).second)
                continue;
            rows.push_back({type.name, type_color, state.name, normalize_work_item_color(state.color), state.category});
        }
    }
    // An empty result is an error and returns before the cache is written, so it is not remembered
    // for the cache's lifetime and the next call asks again.
    if (rows.empty())
        return std::unexpected(AppError(AppErrorKind::work_item_metadata_unavailable));
    if (metadata_cache_)
        metadata_cache_->put(key, scope.org_name, Family::row.ttl_seconds, Family::encode(records_from_rows(rows)));
    return rows;
}

// Authorises before the cache is looked at, so without a valid sign-in this fails even when the
// rows are cached.
Result<std::vector<WorkItemTypeState>> AdoWorkItemRepository::load_work_item_type_states(RepositoryScopeDto const& scope)
{
    auto const authorized = TRY(authorizer_->auth_authorize_request(scope.org_name));
    return fetch_work_item_type_states(scope, authorized);
}

// The key must be built from the same three parts as in fetch_work_item_type_states, or the entry
// would stay. Without a cache there is nothing to do.
void AdoWorkItemRepository::invalidate_work_item_type_states(RepositoryScopeDto const& scope)
{
    if (metadata_cache_)
        metadata_cache_->invalidate_key(
            cache::WorkItemMetadataFamily::key(scope.account_id, scope.org_name, scope.project_id));
}

Result<RawWorkItem> AdoWorkItemRepository::get_raw_work_item(
    RepositoryScopeDto const& scope, std::uint32_t id, bool with_relations)
{
    auto const authorized = TRY(authorizer_->auth_authorize_request(scope.org_name));
    // Kept in a named variable because the segment list holds views, and this text must outlive
    // the call that reads them.
    std::string const id_text = std::to_string(id);
    auto const url = TRY(with_relations ? work_item_api_url(scope, {"_apis", "wit", "workitems", id_text}, api_version,
                                                            {{"$expand", "Relations"}})
                                        : work_item_api_url(scope, {"_apis", "wit", "workitems", id_text}, api_version));
    auto item = TRY(send_and_read<RawWorkItem>(
        config_, work_item_request(http::HttpMethod::get, url, authorized.header), SendMode::retry));
    TRY(authorizer_->auth_check_session_generation(authorized.generation));
    return item;
}

// Uses the caller's authorisation, so several batches can run under one sign-in. The result can be
// shorter than ids, because null entries are left out; match items by their id and not by their
// position.
Result<std::vector<RawWorkItem>> AdoWorkItemRepository::read_batch(RepositoryScopeDto const& scope,
    AuthorizedRequest const& authorized, std::vector<std::string_view> const& fields,
    std::vector<std::uint32_t> const& ids)
{
    auto const url = TRY(work_item_api_url(scope, {"_apis", "wit", "workitemsbatch"}, api_version));
    // The keys' alphabetical order is the order the service documents.
    nlohmann::json body = {{"errorPolicy", "Omit"}, {"fields", fields}, {"ids", ids}};
    // The request is a POST just to carry the ids and fields in its body. It reads and changes
    // nothing, which is why it can be sent in retry mode.
    auto request = http::http_request_set_json_body(
        work_item_request(http::HttpMethod::post, url, authorized.header), std::move(body));
    // Under errorPolicy Omit the service answers an item it cannot return as null.
    auto answer = TRY(send_and_read<ValueList<std::optional<RawWorkItem>>>(config_, std::move(request), SendMode::retry));
    TRY(authorizer_->auth_check_session_generation(authorized.generation));
    std::vector<RawWorkItem> items;
    items.reserve(answer.value.size());
    for (auto& item : answer.value) {
        if (item)
            items.push_back(std::move(*item));
    }
    return items;
}

} // namespace brinkel::ado
