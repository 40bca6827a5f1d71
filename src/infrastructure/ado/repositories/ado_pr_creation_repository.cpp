/*
 * Reads what is needed to open a pull request, then creates it. load_repository comes first: it
 * records the session generation in a context that all other calls carry, and a call made under
 * another session fails. Reads go through authorised_get, which may retry and which checks size,
 * JSON and continuation token; anything unexpected in an answer refuses the whole answer. Creation
 * is sent once and reports an outcome that separates not sent, rejected, unknown and created.
 */
#include "infrastructure/ado/repositories/ado_pr_creation_repository.hpp"

#include <unordered_set>
#include <utility>

#include "domain/control_characters.hpp"
#include "domain/pr_creation_rules.hpp"
#include "domain/repository_ids.hpp"
#include "infrastructure/ado/repositories/pr_creation_answers.hpp"
#include "infrastructure/http/service_endpoints.hpp"
#include "support/json/value_tree.hpp"
#include "support/url.hpp"

namespace brinkel::ado {

namespace {

using QueryPairs = std::vector<std::pair<std::string_view, std::string>>;

// Arguments and answers that this code itself turns down all give this one error, so a caller
// cannot tell which check failed.
AppError refusal() { return AppError::ado_bad_request("pr.creation"); }

constexpr std::size_t max_token_bytes = 4'096;

// These characters could change the structure of the address, as "a/b" or ".." would, so such
// names are refused instead of encoded.
bool is_acceptable_org_name(std::string_view name)
{
    return !name.empty() && name.find_first_of("#./:?\\") == std::string_view::npos;
}

// The repository's own path under the organisation service base, each segment encoded.
Result<std::string> repository_url(RepositoryScopeDto const& scope, std::string_view repository_id,
                                   std::initializer_list<std::string_view> operation, QueryPairs const& query)
{
    // Both ids must be GUIDs and the name acceptable before any address is put together, so no
    // request is made for a malformed scope.
    if (!normalize_guid(repository_id) || !normalize_guid(scope.project_id) || !is_acceptable_org_name(scope.org_name))
        return std::unexpected(refusal());
    auto url = parse_url(http::service_endpoints().organization_base);
    if (!url)
        return std::unexpected(refusal());
    // A base ending in "/" parses with an empty last segment; left in place, it would put a double
    // slash before the organisation.
    if (!url->path.empty() && url->path.back().empty())
        url->path.pop_back();
    for (std::string_view segment : {std::string_view(scope.org_name), std::string_view(scope.project_id),
                                     std::string_view("_apis"), std::string_view("git"),
                                     std::string_view("repositories"), repository_id}) {
        if (!url->push_path_segment(segment))
            return std::unexpected(refusal());
    }
    for (std::string_view segment : operation) {
        if (!url->push_path_segment(segment))
            return std::unexpected(refusal());
    }
    // Drops any query of the base, so the address carries only api-version and the pairs given
    // here.
    url->query.reset();
    url->append_query_pair("api-version", api_version);
    for (auto const& [name, value] : query)
        url->append_query_pair(name, value);
    return url->href();
}

Result<std::optional<std::string>> read_continuation_token(std::optional<std::string> token)
{
    // An absent and an empty token both mean that no page follows. A returned token is therefore
    // never empty, and callers need only test whether there is one.
    if (!token || token->empty())
        return std::optional<std::string>();
    // The token is sent back in the next request's address, so its size and characters are limited
    // before it is passed on.
    if (token->size() > max_token_bytes || has_control_character(*token))
        return std::unexpected(refusal());
    return token;
}

Result<nlohmann::json> read_body(http::HttpResponse const& response)
{
    // A body cut at the limit is refused before parsing, as it does not hold the whole answer.
    if (response.body_truncated)
        return std::unexpected(refusal());
    auto body = json::parse_json_document(response.body);
    if (!body)
        return std::unexpected(refusal());
    return std::move(*body);
}

// Null covers a non-object answer, a missing key and a value of another type alike. The pointer
// leads into `answer`, which must outlive it.
nlohmann::json const* array_at(nlohmann::json const& answer, std::string_view key)
{
    if (!answer.is_object())
        return nullptr;
    auto const found = answer.find(key);
    if (found == answer.end() || !found->is_array())
        return nullptr;
    return &*found;
}

// The codes the status mapping gives to refusals the server made knowingly.
bool is_refusal_by_server(AppErrorKind kind)
{
    // create_pull_request relies on this choice: a kind listed here is reported as rejected, any
    // other as unknown. Adding a kind asserts that the server did not carry out the request.
    switch (kind) {
    case AppErrorKind::ado_unauthorized:
    case AppErrorKind::ado_forbidden:
    case AppErrorKind::ado_not_found:
    case AppErrorKind::ado_rate_limited:
    case AppErrorKind::ado_bad_request:
    case AppErrorKind::vote_conflict:
        return true;
    default:
        return false;
    }
}

} // namespace

Result<AdoPrCreationRepository::Answer> AdoPrCreationRepository::authorised_get(PrCreationContext const& context,
                                                                                std::string url)
{
    auto authorized = TRY(session_->auth_authorize_request(context.scope.org_name));
    // The header could belong to a newer login than the one the context was loaded under, so the
    // generations have to match before it is used.
    if (authorized.generation != context.session_generation)
        return std::unexpected(AppError(AppErrorKind::ado_unauthorized));
    TRY(session_->auth_check_session_generation(context.session_generation));
    auto request = http::http_request(http::HttpMethod::get, std::move(url), std::move(authorized.header));
    request.max_body_bytes = pr_creation_body_limit;
    auto response = TRY(ado_send_with_retry(client_, std::move(request)));
    // The session may have changed while the request or its retries were running; the answer is
    // then dropped instead of being mixed into the new session.
    TRY(session_->auth_check_session_generation(context.session_generation));
    auto body = TRY(read_body(response));
    auto token = TRY(read_continuation_token(std::move(response.continuation_token)));
    return Answer{std::move(body), std::move(token)};
}

Result<PrCreationContext> AdoPrCreationRepository::load_repository(RepositoryScopeDto const& scope,
                                                                   std::string_view repository_id)
{
    auto const normal_id = normalize_guid(repository_id);
    if (!normal_id)
        return std::unexpected(refusal());
    // The normalised id is used for the address as well as for the mapping, so differently written
    // forms of one GUID behave alike.
    auto url = TRY(repository_url(scope, *normal_id, {}, {}));
    auto authorized = TRY(session_->auth_authorize_request(scope.org_name));
    auto request = http::http_request(http::HttpMethod::get, std::move(url), std::move(authorized.header));
    request.max_body_bytes = pr_creation_body_limit;
    auto const response = TRY(ado_send_with_retry(client_, std::move(request)));
    // There is no context to compare with yet, so the generation obtained just above is checked,
    // and it is then stored in the context for later calls.
    TRY(session_->auth_check_session_generation(authorized.generation));
    auto const body = TRY(read_body(response));
    auto context = map_pr_creation_repository(body, scope, *normal_id, authorized.generation);
    if (!context)
        return std::unexpected(refusal());
    return std::move(*context);
}

Status AdoPrCreationRepository::check_session_epoch(PrCreationContext const& context)
{
    return session_->auth_check_session_generation(context.session_generation);
}

// Serves both branch searches. One entry that does not map refuses the page, so a caller never
// gets a list with silent gaps.
Result<PrCreationBranchPage> AdoPrCreationRepository::branch_page(PrCreationContext const& context,
    std::string_view filter, std::string_view contains, std::optional<std::string> const& token)
{
    QueryPairs query{{"filter", std::string(filter)},
                     {"$top", std::to_string(pr_creation_page_size)},
                     {"includeLinks", "false"},
                     {"includeStatuses", "false"}};
    if (!contains.empty())
        query.emplace_back("filterContains", std::string(contains));
    // The first page is asked for without a token; later ones pass back the token of the page
    // before.
    if (token)
        query.emplace_back("continuationToken", *token);
    auto url = TRY(repository_url(context.scope, context.repository.id, {"refs"}, query));
    auto answer = TRY(authorised_get(context, std::move(url)));
    nlohmann::json const* entries = array_at(answer.body, "value");
    // More entries than were asked for means the answer does not fit the request, so it is refused
    // instead of cut.
    if (entries == nullptr || entries->size() > pr_creation_page_size)
        return std::unexpected(refusal());
    PrCreationBranchPage page{{}, std::move(answer.continuation_token)};
    // Shared by the entries of this page only; the next page starts with an empty set.
    std::unordered_set<std::string> seen;
    for (auto const& entry : *entries) {
        auto branch = map_pr_creation_branch(entry, context, seen);
        if (!branch)
            return std::unexpected(refusal());
        page.branches.push_back(std::move(*branch));
    }
    return page;
}

Result<PrCreationBranchPage> AdoPrCreationRepository::search_branches(PrCreationContext const& context,
    std::string_view search, std::optional<std::string> continuation_token)
{
    return branch_page(context, "heads/", search, continuation_token);
}

Result<std::optional<PrCreationBranch>> AdoPrCreationRepository::find_branch(PrCreationContext const& context,
                                                                             std::string_view ref_name)
{
    // Has to come before substr, which throws when the text is shorter than "refs/".
    if (!is_valid_branch_ref(ref_name))
        return std::unexpected(refusal());
    // The service expects the filter without "refs/": "refs/heads/main" is sent as "heads/main".
    // It matches by prefix, so "heads/main-2" can come back too, and the full name is compared
    // below.
    std::string_view const filter = ref_name.substr(std::string_view("refs/").size());
    std::optional<std::string> token;
    std::unordered_set<std::string> seen_tokens;
    for (int page_count = 0;; ++page_count) {
        // Running out of pages is an error, not "no such branch", because the branch could still
        // be on a page that was not read.
        if (page_count == max_pr_creation_pages)
            return std::unexpected(refusal());
        auto page = TRY(branch_page(context, filter, {}, token));
        for (auto& branch : page.branches) {
            if (branch.ref_name == ref_name)
                return std::optional<PrCreationBranch>(std::move(branch));
        }
        // The list is exhausted, so the branch does not exist. This is a success with an empty
        // value.
        if (!page.continuation_token)
            return std::optional<PrCreationBranch>();
        // A token that comes back a second time would lead through the same pages again.
        if (!seen_tokens.insert(*page.continuation_token).second)
            return std::unexpected(refusal());
        token = std::move(page.continuation_token);
    }
}

Result<std::vector<PrCreationPrRef>> AdoPrCreationRepository::list_active_pull_requests_for_refs(
    PrCreationContext const& context, std::string_view source_ref_name, std::string_view target_ref_name)
{
    for (std::size_t page_index = 0;; ++page_index) {
        QueryPairs const query{{"searchCriteria.sourceRefName", std::string(source_ref_name)},
                               {"searchCriteria.targetRefName", std::string(target_ref_name)},
                               {"searchCriteria.status", "active"},
                               {"$top", std::to_string(pr_creation_page_size)},
                               {"$skip", std::to_string(pr_creation_page_size * page_index)}};
        auto url = TRY(repository_url(context.scope, context.repository.id, {"pullrequests"}, query));
        auto const answer = TRY(authorised_get(context, std::move(url)));
        nlohmann::json const* entries = array_at(answer.body, "value");
        if (entries == nullptr || entries->size() > pr_creation_page_size)
            return std::unexpected(refusal());
        std::vector<PrCreationPrRef> prs;
        for (auto const& entry : *entries) {
            // A missing status reads as null and fails the comparison too. One entry that is not
            // active refuses the answer, since the query asked for active ones only.
            if (!entry.is_object() || entry.value("status", nlohmann::json()) != "active")
                return std::unexpected(refusal());
            auto pr = map_pr_creation_pr_ref(entry, context, source_ref_name, target_ref_name);
            if (!pr)
                return std::unexpected(refusal());
            prs.push_back(std::move(*pr));
        }
        if (!prs.empty() || entries->size() < pr_creation_page_size)
            return prs;
        if (page_index + 1 == static_cast<std::size_t>(max_pr_creation_pages))
            return std::unexpected(refusal());
    }
}

Result<std::uint32_t> AdoPrCreationRepository::compare_commits(PrCreationContext const& context,
    std::string_view source_commit_id, std::string_view target_commit_id)
{
    // An all-zero id names no commit, so there is nothing to compare.
    if (!is_nonzero_commit_id(source_commit_id) || !is_nonzero_commit_id(target_commit_id))
        return std::unexpected(refusal());
    // The same commit is zero ahead of itself, which needs no request.
    if (source_commit_id == target_commit_id)
        return 0U;
    // The roles cross over: the target branch's commit is the base and the source commit is the
    // "target" version. Swapped, the count would tell how far the source is behind. One change is
    // enough for "$top", as only the count is read.
    QueryPairs const query{{"baseVersion", std::string(target_commit_id)},
                           {"baseVersionType", "commit"},
                           {"targetVersion", std::string(source_commit_id)},
                           {"targetVersionType", "commit"},
                           {"diffCommonCommit", "true"},
                           {"$top", "1"}};
    auto url = TRY(repository_url(context.scope, context.repository.id, {"diffs", "commits"}, query));
    auto const answer = TRY(authorised_get(context, std::move(url)));
    auto const ahead = map_pr_creation_ahead_count(answer.body, source_commit_id, target_commit_id);
    if (!ahead)
        return std::unexpected(refusal());
    return *ahead;
}

// Returns an outcome instead of a Result, so TRY is not used and each failure is sorted by whether
// the request had left. Unknown means that the pull request may exist, so a caller must not simply
// create it again.
PrCreationOutcome AdoPrCreationRepository::create_pull_request(PrCreationContext const& context,
                                                               PrCreationRequest const& request)
{
    auto url = repository_url(context.scope, context.repository.id, {"pullrequests"}, {});
    if (!url)
        return PrCreationNotSent{url.error()};
    auto authorized = session_->auth_authorize_request(context.scope.org_name);
    if (!authorized)
        return PrCreationNotSent{authorized.error()};
    // The last session check stands before the send. There is none afterwards, unlike in
    // authorised_get, because a request that may have taken effect has to be reported even if the
    // session has changed.
    if (authorized->generation != context.session_generation
        || !session_->auth_check_session_generation(context.session_generation))
        return PrCreationNotSent{AppError(AppErrorKind::ado_unauthorized)};

    // Written with the keys in byte order, which is the order the service documents.
    nlohmann::json body = {{"isDraft", false},
                           {"sourceRefName", request.source_ref_name},
                           {"targetRefName", request.target_ref_name},
                           {"title", request.title}};
    // The key is left out when there is no description, so no empty text is sent.
    if (!request.description.empty())
        body["description"] = request.description;
    auto post = http::http_request_set_json_body(
        http::http_request(http::HttpMethod::post, std::move(*url), std::move(authorized->header)), std::move(body));
    post.max_body_bytes = pr_creation_body_limit;
    // Once only: a resend could create a second pull request.
    auto const sent = ado_send_once(client_, std::move(post));
    if (!sent) {
        // Only a knowing refusal shows that nothing was created. After a lost connection or a
        // server error the request may still have been carried out.
        if (is_refusal_by_server(sent.error().kind()))
            return PrCreationRejected{sent.error()};
        return PrCreationUnknown{};
    }
    // From here on the server has accepted the request, so an answer that cannot be confirmed
    // gives unknown, never not sent or rejected.
    if (sent->status != 201 || sent->body_truncated)
        return PrCreationUnknown{};
    auto const parsed = json::parse_json_document(sent->body);
    if (!parsed || !parsed->is_object())
        return PrCreationUnknown{};
    auto const& answer = *parsed;
    auto const draft = answer.find("isDraft");
    // The request asked for a pull request that is no draft; a missing, non-boolean or true value
    // does not confirm that.
    if (draft == answer.end() || !draft->is_boolean() || draft->get<bool>())
        return PrCreationUnknown{};
    // The requested refs are handed to the mapping along with the answer, and an answer that does
    // not map leaves the outcome unknown.
    auto pr = map_pr_creation_pr_ref(answer, context, request.source_ref_name, request.target_ref_name);
    if (!pr)
        return PrCreationUnknown{};
    return PrCreationCreated{std::move(*pr)};
}

} // namespace brinkel::ado
