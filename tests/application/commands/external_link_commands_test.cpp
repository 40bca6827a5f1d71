/*
 * Checks which web addresses may be opened outside the application and what the open_external
 * command does with them. The allow-list is tested on its own first; then the command is taken
 * from the catalog and run against an opener that records addresses instead of launching anything.
 * The opener's record shows both the exact form handed over and that a refused address does not
 * get that far.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "application/commands/external_link_commands.hpp"
#include "domain/link_opener.hpp"
#include "lib/command_catalog.hpp"

namespace brinkel {
namespace {

class RecordingOpener final : public LinkOpener {
public:
    Status open_link(std::string_view url) override
    {
        // Recorded before the scripted failure is returned, so a failed attempt appears in the
        // list too.
        opened.emplace_back(url);
        if (failure)
            return std::unexpected(*failure);
        return {};
    }
    std::vector<std::string> opened;
    std::optional<AppError> failure;
};

TEST(ExternalLinks, TheAllowListComparesWholeHostsAfterParsing)
{
    struct Case {
        std::string url;
        bool allowed;
    };
    std::vector<Case> const cases{
        {"https://dev.azure.com/org/proj/_build/results?buildId=1#logs", true},
        {"https://DEV.AZURE.COM/org", true},
        {"https://dev.azure.com:443/org", true},
        {"  https://dev.azure.com/org", true},
        {"https://user:pw@dev.azure.com/org", true},
        {"https://login.microsoftonline.com/common", true},
        {"https://microsoft.com/", true},
        {"http://dev.azure.com/org", false},
        {"https://dev.azure.com:8443/org", false},
        {"https://evil.dev.azure.com/org", false},
        {"https://dev.azure.com.evil.example/org", false},
        {"https://dev.azure.com@evil.example/org", false},
        {"https://www.microsoft.com/", false},
        {"https://13.107.42.20/", false},
        {"", false},
        {"/org/proj", false},
        {"just words", false},
        {"javascript:alert(1)", false},
    };
    for (auto const& row : cases)
        EXPECT_EQ(is_allowed_external_url(row.url), row.allowed) << row.url;
}

// Goes through the catalog row, so the registration of the command is tested along with its body.
CommandOutcome call_open_external(CommandContext const& context, nlohmann::json args)
{
    CommandRow const* row = find_command_row("open_external");
    EXPECT_TRUE(row != nullptr && row->body != nullptr);
    CommandCall const call{CommandArgs("open_external", std::move(args)), "main", context};
    return row->body(call);
}

TEST(ExternalLinks, OpensTheCheckedFormOfTheAddress)
{
    RecordingOpener opener;
    // Only the opener is supplied; the command has to work with the other three pointers null.
    CommandContext const context{nullptr, nullptr, nullptr, &opener};
    // Leading spaces go, scheme and host become lower case, the default port is dropped and the
    // space in the path becomes %20. Query and fragment are kept.
    auto const opened = call_open_external(context, {{"url", "  HTTPS://Dev.Azure.com:443/org/a b?x=1#f"}});
    ASSERT_TRUE(opened);
    EXPECT_EQ(*opened, "null");
    EXPECT_EQ(opener.opened, std::vector<std::string>{"https://dev.azure.com/org/a%20b?x=1#f"});

    auto const refused = call_open_external(context, {{"url", "https://evil.example/"}});
    ASSERT_FALSE(refused);
    ASSERT_NE(refused.error().error(), nullptr);
    EXPECT_EQ(refused.error().error()->code, "URL_NOT_ALLOWED");
    EXPECT_EQ(refused.error().error()->message, "허용되지 않은 주소입니다.");
    EXPECT_FALSE(refused.error().error()->retryable);
    // The count is unchanged from the first call, so the refusal came before the opener.
    EXPECT_EQ(opener.opened.size(), 1u);

    opener.failure = AppError::internal("no browser");
    auto const failed = call_open_external(context, {{"url", "https://dev.azure.com/"}});
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().error()->code, "INTERNAL");
    EXPECT_EQ(failed.error().error()->message, "내부 오류: no browser");
    EXPECT_TRUE(failed.error().error()->retryable);
    // A url of the wrong JSON type ends in a refusal, a different outcome from the command errors
    // checked above.
    EXPECT_TRUE(call_open_external(context, {{"url", 5}}).error().is_refusal());
}

} // namespace
} // namespace brinkel
