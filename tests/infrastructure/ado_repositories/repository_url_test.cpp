#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "infrastructure/ado/repositories/repository_url.hpp"

namespace brinkel::ado {
namespace {

RepositoryScopeDto const scope{"acct", "org-1", "Contoso", "proj-1"};

Entry entry(std::string name = "web", std::string project_name = "Web Site")
{
    Entry made;
    made.id = "AB12CD34-0000-0000-0000-000000000001";
    made.name = std::move(name);
    made.project = {"PROJ-ID-1", std::move(project_name)};
    return made;
}

std::string const canonical = "https://dev.azure.com/Contoso/Web%20Site/_git/web";

TEST(RepositoryUrl, AcceptsOnlyLinksThatNameTheScopeProjectAndRepository)
{
    struct Row {
        char const* name;
        std::optional<std::string> link;
        std::optional<std::string> expected;
    };
    std::vector<Row> const rows{
        {"no link", std::nullopt, std::nullopt},
        {"canonical", "https://dev.azure.com/Contoso/Web%20Site/_git/web", canonical},
        {"organisation in other case", "https://dev.azure.com/contoso/Web%20Site/_git/web", canonical},
        {"host in capitals", "https://DEV.AZURE.COM/Contoso/Web%20Site/_git/web", canonical},
        {"another organisation", "https://dev.azure.com/fabrikam/Web%20Site/_git/web", std::nullopt},
        {"no project segment", "https://dev.azure.com/Contoso/_git/web", canonical},
        {"project id in upper case", "https://dev.azure.com/Contoso/proj-id-1/_git/web", canonical},
        {"project name in other case", "https://dev.azure.com/Contoso/web%20site/_git/web", std::nullopt},
        {"repository id in upper case", "https://dev.azure.com/Contoso/_git/AB12CD34-0000-0000-0000-000000000001", canonical},
        {"repository name in other case", "https://dev.azure.com/Contoso/_git/Web", std::nullopt},
        {"_git in other case", "https://dev.azure.com/Contoso/_GIT/web", std::nullopt},
        {"user name alone", "https://someone@dev.azure.com/Contoso/_git/web", canonical},
        {"user name and password", "https://someone:secret@dev.azure.com/Contoso/_git/web", std::nullopt},
        {"http", "http://dev.azure.com/Contoso/_git/web", std::nullopt},
        {"port 443 written out", "https://dev.azure.com:443/Contoso/_git/web", canonical},
        {"port 8443", "https://dev.azure.com:8443/Contoso/_git/web", std::nullopt},
        {"empty query", "https://dev.azure.com/Contoso/_git/web?", std::nullopt},
        {"empty fragment", "https://dev.azure.com/Contoso/_git/web#", std::nullopt},
        {"trailing slash", "https://dev.azure.com/Contoso/_git/web/", std::nullopt},
        {"doubled slash", "https://dev.azure.com/Contoso//_git/web", std::nullopt},
        {"dot segments resolve into the scope", "https://dev.azure.com/fabrikam/../Contoso/_git/web", canonical},
        {"dot segments resolve out of it", "https://dev.azure.com/Contoso/../fabrikam/_git/web", std::nullopt},
        {"encoded dot segments", "https://dev.azure.com/Contoso/%2e%2e/fabrikam/_git/web", std::nullopt},
        {"encoded slash", "https://dev.azure.com/Contoso/_git/we%2Fb", std::nullopt},
        {"encoded backslash", "https://dev.azure.com/Contoso/_git/we%5cb", std::nullopt},
        {"encoded line feed", "https://dev.azure.com/Contoso/_git/web%0A", std::nullopt},
        {"encoded U+007F", "https://dev.azure.com/Contoso/_git/web%7F", std::nullopt},
        {"broken escape", "https://dev.azure.com/Contoso/_git/web%4", std::nullopt},
        {"escape of invalid UTF-8", "https://dev.azure.com/Contoso/_git/web%FF", std::nullopt},
        {"raw control character", "https://dev.azure.com/Contoso/_git/web\t", std::nullopt},
        {"older host with DefaultCollection", "https://contoso.visualstudio.com/DefaultCollection/Web%20Site/_git/web", canonical},
        {"older host without it", "https://Contoso.VisualStudio.com/_git/web", canonical},
        {"older host, defaultcollection in lower case", "https://contoso.visualstudio.com/defaultcollection/Web%20Site/_git/web", std::nullopt},
        {"older host of another organisation", "https://fabrikam.visualstudio.com/_git/web", std::nullopt},
        {"a third host carrying the name", "https://contoso.evil.example/Contoso/_git/web", std::nullopt},
        {"the service host as a subdomain", "https://dev.azure.com.evil.example/Contoso/_git/web", std::nullopt},
        {"a non-ASCII host", "https://dév.azure.com/Contoso/_git/web", std::nullopt},
        {"not a URL", "dev.azure.com/Contoso/_git/web", std::nullopt},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(normalize_repository_url(row.link, scope, entry()), row.expected);
    }
}

TEST(RepositoryUrl, TheCanonicalFormTakesItsNamesFromTheEntryEncoded)
{
    EXPECT_EQ(normalize_repository_url("https://dev.azure.com/Contoso/_git/a%23b%3Fc%25", scope, entry("a#b?c%")),
              "https://dev.azure.com/Contoso/Web%20Site/_git/a%23b%3Fc%25");
    EXPECT_EQ(normalize_repository_url("https://dev.azure.com/Contoso/_git/%ED%95%9C", scope, entry("한")),
              "https://dev.azure.com/Contoso/Web%20Site/_git/%ED%95%9C");
    // A name the path could not hold as one segment refuses the link.
    EXPECT_EQ(normalize_repository_url("https://dev.azure.com/Contoso/_git/..", scope, entry("..")), std::nullopt);
}

TEST(RepositoryUrl, SegmentDecodingIsStrict)
{
    struct Row {
        char const* segment;
        std::optional<std::string> expected;
    };
    std::vector<Row> const rows{
        {"", ""}, {"a%20b", "a b"}, {"%e2%82%ac", "\xE2\x82\xAC"}, {"%", std::nullopt}, {"%2", std::nullopt},
        {"%zz", std::nullopt}, {"%2F", std::nullopt}, {"%5C", std::nullopt}, {"%C2%85", std::nullopt},
        {"%C0%AF", std::nullopt},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.segment);
        EXPECT_EQ(decode_repository_path_segment(row.segment), row.expected);
    }
}

} // namespace
} // namespace brinkel::ado
