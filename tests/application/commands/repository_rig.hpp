/*
 * Supplies fixed identifiers, a scope and catalogue entries that agree with each other, and a rig
 * that starts signed in. A test calls list before it looks up or pins a repository, since the use
 * case answers from its last listing. The scope, the stored pin key and the project id repeat the
 * same literals, so a change to one must be made in the others.
 */
#pragma once

// The repository use case over a fake catalogue and an in-memory pin store, for the
// repository, pin and sign-out tests.

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "application/usecase/repository_use_case.hpp"
#include "support/ascii_case.hpp"
#include "tests/application/commands/session_commands_support.hpp"
#include "tests/support/doubles/fake_repository_catalog.hpp"

namespace brinkel::testing {

// The fill should be a hexadecimal digit for the result to be a GUID: 'a' gives
// "aaaaaaaa-aaaa-aaaa-aaaa-aaaaaaaaaaaa".
inline std::string guid(char fill)
{
    return std::string(8, fill) + "-" + std::string(4, fill) + "-" + std::string(4, fill) + "-" + std::string(4, fill)
           + "-" + std::string(12, fill);
}

// Differs from guid only for the fills 'a' to 'f'; a digit comes out unchanged and would test
// nothing about case.
inline std::string upper_guid(char fill)
{
    std::string text = guid(fill);
    std::ranges::transform(text, text.begin(), [](char c) { return c >= 'a' && c <= 'f' ? char(c - 'a' + 'A') : c; });
    return text;
}

// Distinct GUIDs that sort by their number.
inline std::string numbered_guid(int number)
{
    // Twelve digits and the terminator. The zero padding is what makes text order follow number
    // order: 7 ends in "000000000007", before 10 with "000000000010".
    char tail[13];
    std::snprintf(tail, sizeof tail, "%012d", number);
    return "00000000-0000-0000-0000-" + std::string(tail);
}

inline RepositoryScopeDto repository_scope() { return {"user-1", "org-1", "contoso", "proj-1"}; }

// Account, organisation id and project joined by line feeds, without the organisation name. Tests
// read and write the pin store under this key directly, so it must equal the key the use case
// builds.
inline std::string stored_pins_key() { return "user-1\norg-1\nproj-1"; }

inline CatalogRepository catalog_repository(char id, std::string name)
{
    // Built before name is moved from below, and used for both addresses.
    std::string const url = "https://dev.azure.com/contoso/Web/_git/" + name;
    return {.id = guid(id),
            .name = std::move(name),
            .project_id = "proj-1",
            .project_name = "Web",
            .default_branch = "refs/heads/main",
            .web_url = url,
            .clone_url = url};
}

struct RepositoryRig {
    std::shared_ptr<FakeAccounts> accounts = std::make_shared<FakeAccounts>();
    std::shared_ptr<FakeRepositoryCatalog> catalog = std::make_shared<FakeRepositoryCatalog>();
    std::shared_ptr<InMemoryRepositoryPinStore> pins = std::make_shared<InMemoryRepositoryPinStore>();
    // Declared after the three doubles because it is initialised from them.
    RepositoryUseCase use_case{accounts, catalog, pins};

    RepositoryRig() { accounts->account = std::optional(dana()); }

    // A successful listing of the scope under the current session.
    void list(std::vector<CatalogRepository> repositories = {catalog_repository('a', "web"),
                                                             catalog_repository('b', "api")})
    {
        catalog->repositories = std::move(repositories);
        // A failed ASSERT leaves only this function; the calling test or constructor goes on.
        ASSERT_TRUE(use_case.list_repositories(repository_scope()));
    }
};

} // namespace brinkel::testing
