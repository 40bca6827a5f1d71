#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "infrastructure/ado/signed_in_user.hpp"

namespace brinkel::ado {
namespace {

// A profile read that was slow and belongs to an earlier sign-in must not replace the id of
// the sign-in that followed it; only the generation an id was read under finds it.
TEST(SignedInUserId, KeepsTheLatestSignInsIdAndAnswersOnlyItsGeneration)
{
    SignedInUserId ids;
    EXPECT_EQ(ids.find(0), std::nullopt);
    ids.remember(2, "second");
    ids.remember(1, "first");
    EXPECT_EQ(ids.find(2), "second");
    EXPECT_EQ(ids.find(1), std::nullopt);
    EXPECT_EQ(ids.find(3), std::nullopt);
    ids.remember(3, "third");
    EXPECT_EQ(ids.find(3), "third");
    EXPECT_EQ(ids.find(2), std::nullopt);
}

TEST(SignedInUserId, TakesThePublicAliasBeforeTheIdAndNothingEmpty)
{
    struct Case {
        ProfileResponse profile;
        std::optional<std::string> id;
    };
    Case const cases[] = {
        {{.id = "u-1", .display_name = "", .public_alias = "alias-1"}, "alias-1"},
        {{.id = "u-1", .display_name = "", .public_alias = std::nullopt}, "u-1"},
        {{.id = "u-1", .display_name = "", .public_alias = ""}, std::nullopt},
        {{.id = "", .display_name = "", .public_alias = std::nullopt}, std::nullopt},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.profile.id + "/" + c.profile.public_alias.value_or("(none)"));
        EXPECT_EQ(user_id_of_profile(c.profile), c.id);
    }
}

} // namespace
} // namespace brinkel::ado
