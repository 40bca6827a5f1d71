/*
 * Turns parsed JSON answers into the domain values of the creation flow, or into none when a
 * required field is absent, has the wrong type or doesn't match what was asked for. Small
 * accessors read one field each without throwing on a wrong type, and the mapping functions
 * combine them with the request's own ids, refs and commits. The context built from the repository
 * answer is what the branch and pull request mappings later compare against. No state is kept
 * here; duplicate tracking lives in a set owned by the caller.
 */
#include "infrastructure/ado/repositories/pr_creation_answers.hpp"

#include <limits>

#include "domain/pr_creation_rules.hpp"
#include "support/ascii_case.hpp"

namespace brinkel::ado {

namespace {

// A non-empty JSON text under `key`, else none.
std::optional<std::string> text_at(nlohmann::json const& object, std::string_view key)
{
    if (!object.is_object())
        return std::nullopt;
    auto const found = object.find(key);
    if (found == object.end() || !found->is_string() || found->get_ref<std::string const&>().empty())
        return std::nullopt;
    return found->get<std::string>();
}

// A missing field or a non-boolean value such as "true" in quotes counts as false, so a flag never
// causes a refusal.
bool is_true_at(nlohmann::json const& object, std::string_view key)
{
    auto const found = object.find(key);
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

// The pointer refers into `object` and is valid only while that value lives unchanged.
nlohmann::json const* object_at(nlohmann::json const& object, std::string_view key)
{
    if (!object.is_object())
        return nullptr;
    auto const found = object.find(key);
    if (found == object.end() || !found->is_object())
        return nullptr;
    return &*found;
}

// Integers only: 7 is accepted, while -7, 7.0 and "7" give none.
std::optional<std::uint64_t> unsigned_at(nlohmann::json const& object, std::string_view key)
{
    auto const found = object.find(key);
    if (found == object.end() || !found->is_number_integer())
        return std::nullopt;
    // The library stores signed and unsigned integers as separate kinds, so a non-negative value
    // may arrive as either.
    if (found->is_number_unsigned())
        return found->get<std::uint64_t>();
    auto const value = found->get<std::int64_t>();
    if (value < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(value);
}

} // namespace

std::optional<PrCreationBranch> map_pr_creation_branch(nlohmann::json const& entry, PrCreationContext const& context,
                                                       std::unordered_set<std::string>& seen)
{
    auto name = text_at(entry, "name");
    auto object_id = text_at(entry, "objectId");
    if (!name || !object_id || !is_valid_branch_ref(*name) || !is_nonzero_commit_id(*object_id))
        return std::nullopt;
    // Inserted only after the other checks pass, so a rejected entry leaves no name behind.
    if (!seen.insert(*name).second)
        return std::nullopt;
    // Worked out before the name is moved into the result below. Without a default branch in the
    // context this is false.
    bool const is_default = context.repository.default_branch == *name;
    return PrCreationBranch{std::move(*name), std::move(*object_id), is_default, is_true_at(entry, "isLocked")};
}

std::optional<PrCreationPrRef> map_pr_creation_pr_ref(nlohmann::json const& entry, PrCreationContext const& context,
                                                      std::string_view source_ref, std::string_view target_ref)
{
    if (!entry.is_object())
        return std::nullopt;
    auto const pr_id = unsigned_at(entry, "pullRequestId");
    // Checked before narrowing to 32 bits; 4294967297 would otherwise turn into pull request 1.
    if (!pr_id || *pr_id == 0 || *pr_id > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    nlohmann::json const* repository = object_at(entry, "repository");
    // Stays null when the repository is missing too, so the single test below covers both objects.
    nlohmann::json const* project = repository ? object_at(*repository, "project") : nullptr;
    if (project == nullptr)
        return std::nullopt;
    auto const repo_id = text_at(*repository, "id");
    auto const project_id = text_at(*project, "id");
    if (!repo_id || !equals_ignoring_ascii_case(*repo_id, context.repository.id) || !project_id
        || !equals_ignoring_ascii_case(*project_id, context.scope.project_id))
        return std::nullopt;
    // Refs are compared exactly, case included, unlike the ids above. A missing ref is an empty
    // optional and never equals the requested one.
    if (text_at(entry, "sourceRefName") != source_ref || text_at(entry, "targetRefName") != target_ref)
        return std::nullopt;
    auto repo_name = text_at(*repository, "name");
    auto project_name = text_at(*project, "name");
    if (!repo_name || !project_name)
        return std::nullopt;
    // The ids come from the context, not the answer, so their letter case stays the one the caller
    // already uses.
    return PrCreationPrRef{context.repository.id, std::move(*repo_name), context.scope.project_id,
                           std::move(*project_name), static_cast<std::uint32_t>(*pr_id)};
}

std::optional<PrCreationContext> map_pr_creation_repository(nlohmann::json const& answer,
                                                            RepositoryScopeDto const& scope,
                                                            std::string const& repository_id,
                                                            std::uint64_t session_generation)
{
    nlohmann::json const* project = object_at(answer, "project");
    if (project == nullptr)
        return std::nullopt;
    auto const id = text_at(answer, "id");
    auto const project_id = text_at(*project, "id");
    auto name = text_at(answer, "name");
    auto project_name = text_at(*project, "name");
    if (!id || !equals_ignoring_ascii_case(*id, repository_id) || !project_id
        || !equals_ignoring_ascii_case(*project_id, scope.project_id) || !name || !project_name)
        return std::nullopt;
    // Takes the requested ids rather than the echoed ones, which may differ in case. The two
    // addresses stay empty because this flow doesn't read them.
    CatalogRepository repository{
        .id = repository_id,
        .name = std::move(*name),
        .project_id = scope.project_id,
        .project_name = std::move(*project_name),
        .default_branch = std::nullopt,
        .web_url = std::nullopt,
        .clone_url = std::nullopt,
        .is_disabled = is_true_at(answer, "isDisabled"),
        .is_in_maintenance = is_true_at(answer, "isInMaintenance"),
    };
    // Optional: a repository without a default branch, or with a non-text value there, is still
    // accepted.
    if (auto const branch = answer.find("defaultBranch"); branch != answer.end() && branch->is_string())
        repository.default_branch = branch->get<std::string>();
    // The generation is stored so that later calls can tell whether the sign-in is still the one
    // this was loaded under.
    return PrCreationContext{scope, std::move(repository), session_generation};
}

std::optional<std::uint32_t> map_pr_creation_ahead_count(nlohmann::json const& answer, std::string_view source_commit,
                                                         std::string_view target_commit)
{
    // The target commit is the base of the comparison and the source commit is its target, so the
    // names cross over. With that direction, an aheadCount of 3 means the source has three commits
    // the target lacks.
    if (text_at(answer, "baseCommit") != target_commit || text_at(answer, "targetCommit") != source_commit)
        return std::nullopt;
    auto const common = text_at(answer, "commonCommit");
    // Without a usable common commit the count is not accepted, even if aheadCount is present.
    if (!common || !is_nonzero_commit_id(*common))
        return std::nullopt;
    auto const ahead = unsigned_at(answer, "aheadCount");
    if (!ahead || *ahead > std::numeric_limits<std::uint32_t>::max())
        return std::nullopt;
    return static_cast<std::uint32_t>(*ahead);
}

} // namespace brinkel::ado
