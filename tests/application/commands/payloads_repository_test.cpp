/*
 * Checks how catalog repositories, branches and pins become payloads. The list form replaces the
 * web and clone addresses with two flags that say what can be done, while the detail form carries
 * the addresses themselves. Tests copy one complete repository, clear or set fields, and compare
 * flags or the exact JSON; the fetch time is handed to the list mappings as a separate argument.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "application/commands/payloads/repository_payloads.hpp"
#include "support/json/writer.hpp"
#include "tests/application/commands/payload_test_support.hpp"

namespace brinkel::commands {
namespace {

using brinkel::testing::instant;

// A usable repository with every optional value present, so tests reach the other cases by
// clearing fields or setting a flag. The quotes in the project name make the expected texts cover
// escaping.
CatalogRepository web_repository()
{
    return {
        .id = "3f2b0000-0000-4000-8000-00000000000a",
        .name = "app",
        .project_id = "p1",
        .project_name = "Project \"One\"",
        .default_branch = "refs/heads/main",
        .web_url = "https://dev.azure.com/o/p1/_git/app",
        .clone_url = "https://dev.azure.com/o/p1/_git/app",
        .is_disabled = false,
        .is_in_maintenance = false,
    };
}

// The second repository lacks its optional values: the default branch turns into null, while the
// missing addresses show up as false flags. Both entries share an id and both must appear, in the
// order given.
TEST(RepositoryPayloads, ListIsWrittenKeyForKey)
{
    CatalogRepository bare = web_repository();
    bare.name = "tools";
    bare.default_branch.reset();
    bare.web_url.reset();
    bare.clone_url.reset();
    std::vector<CatalogRepository> const repositories{web_repository(), bare};
    EXPECT_EQ(json::write_json(repository_list_dto(repositories, instant("2025-03-01T09:05:07.120Z"))),
        R"({"repositories":[{"id":"3f2b0000-0000-4000-8000-00000000000a","name":"app","projectId":"p1",)"
        R"("projectName":"Project \"One\"","defaultBranch":"refs/heads/main","isDisabled":false,)"
        R"("isInMaintenance":false,"canOpenWeb":true,"canCopyCloneUrl":true},)"
        R"({"id":"3f2b0000-0000-4000-8000-00000000000a","name":"tools","projectId":"p1",)"
        R"("projectName":"Project \"One\"","defaultBranch":null,"isDisabled":false,"isInMaintenance":false,)"
        R"("canOpenWeb":false,"canCopyCloneUrl":false}],"fetchedAt":"2025-03-01T09:05:07.120+00:00"})");
    // The fetch time is written even when there is nothing to list.
    EXPECT_EQ(json::write_json(repository_list_dto({}, instant("2025-03-01T09:05:07Z"))),
        R"({"repositories":[],"fetchedAt":"2025-03-01T09:05:07+00:00"})");
}

// Opening the web page needs just a web address, so it still works for a disabled repository.
// Copying the clone address needs that address and a repository that is neither disabled nor in
// maintenance: the maintenance row has both addresses yet expects true for the web and false for
// the clone.
TEST(RepositoryPayloads, OnlyAUsableRepositoryOffersItsCloneAddress)
{
    struct Case {
        std::string name;
        bool has_web;
        bool has_clone;
        bool disabled;
        bool in_maintenance;
        bool can_open_web;
        bool can_copy_clone_url;
    };
    Case const cases[] = {
        {"both addresses", true, true, false, false, true, true},
        {"in maintenance", true, true, false, true, true, false},
        {"disabled", true, true, true, false, true, false},
        {"no clone address", true, false, false, false, true, false},
        {"no web address", false, true, false, false, false, true},
        {"neither", false, false, true, true, false, false},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        CatalogRepository repository = web_repository();
        // The base repository has both addresses, so a row can only take them away.
        if (!row.has_web)
            repository.web_url.reset();
        if (!row.has_clone)
            repository.clone_url.reset();
        repository.is_disabled = row.disabled;
        repository.is_in_maintenance = row.in_maintenance;
        auto const dto = repository_summary_dto_from_repository(repository);
        EXPECT_EQ(dto.can_open_web, row.can_open_web);
        EXPECT_EQ(dto.can_copy_clone_url, row.can_copy_clone_url);
        // The two state flags must arrive unchanged, because they also explain why a present clone
        // address is not offered.
        EXPECT_EQ(dto.is_disabled, row.disabled);
        EXPECT_EQ(dto.is_in_maintenance, row.in_maintenance);
    }
}

// Unlike the list flags, the detail does not filter by state: the repository is in maintenance
// here, and its clone address is still written.
TEST(RepositoryPayloads, DetailCopiesTheAddressesAndKeepsAbsentOnesNull)
{
    CatalogRepository repository = web_repository();
    repository.is_in_maintenance = true;
    EXPECT_EQ(json::write_json(build_repository_detail_record(repository)),
        R"({"id":"3f2b0000-0000-4000-8000-00000000000a","name":"app","projectId":"p1","projectName":"Project \"One\"",)"
        R"("defaultBranch":"refs/heads/main","isDisabled":false,"isInMaintenance":true,)"
        R"("webUrl":"https://dev.azure.com/o/p1/_git/app","cloneUrl":"https://dev.azure.com/o/p1/_git/app"})");

    repository.default_branch.reset();
    repository.web_url.reset();
    repository.clone_url.reset();
    // Absent values stay as keys with null. Comparing the end of the text is enough, since the
    // keys before it were checked in full above.
    EXPECT_TRUE(json::write_json(build_repository_detail_record(repository))
                    .ends_with(R"("defaultBranch":null,"isDisabled":false,"isInMaintenance":true,)"
                               R"("webUrl":null,"cloneUrl":null})"));
}

// The two branches have opposite default and locked flags, so exchanging those fields would show.
// The truncated flag comes from the branch list and is written after the fetch time.
TEST(RepositoryPayloads, BranchListAndPinsAreWrittenKeyForKey)
{
    CatalogBranchList const list{
        .branches = {
            {.name = "main", .object_id = "0123456789abcdef0123456789abcdef01234567", .is_default = true, .is_locked = false},
            {.name = "release/1", .object_id = "89abcdef0123456789abcdef0123456789abcdef", .is_default = false, .is_locked = true},
        },
        .truncated = true,
    };
    EXPECT_EQ(json::write_json(branch_list_dto(list, instant("2025-03-01T09:05:07Z"))),
        R"({"branches":[{"name":"main","objectId":"0123456789abcdef0123456789abcdef01234567","isDefault":true,)"
        R"("isLocked":false},{"name":"release/1","objectId":"89abcdef0123456789abcdef0123456789abcdef",)"
        R"("isDefault":false,"isLocked":true}],"fetchedAt":"2025-03-01T09:05:07+00:00","truncated":true})");

    // Pins keep the order they were given, "b" before "a"; sorting them would lose it.
    EXPECT_EQ(json::write_json(RepositoryPinsDto{.repository_ids = {"b", "a"}, .persisted = true}),
        R"({"repositoryIds":["b","a"],"persisted":true})");
    // A default pins payload is empty and reports itself as not persisted.
    EXPECT_EQ(json::write_json(RepositoryPinsDto{}), R"({"repositoryIds":[],"persisted":false})");
}

} // namespace
} // namespace brinkel::commands
