/*
 * Checks how JSON about tokens, profiles, accounts, projects and nested identities is read, in the
 * object form and in the array form that gives fields by position. Accepted texts are parsed and
 * compared field by field, which also fixes the defaults for what is left out. Refused texts are
 * listed with their full message, including line and column. Each test stands alone and needs no
 * order.
 */
#include <gtest/gtest.h>

#include "infrastructure/ado/account_records.hpp"
#include "infrastructure/ado/identity_records.hpp"
#include "infrastructure/ado/profile_records.hpp"
#include "infrastructure/ado/token_records.hpp"
#include "tests/infrastructure/ado/record_test_support.hpp"

namespace brinkel::ado::testing {
namespace {

TEST(IdentityRecords, TokenAnswerDefaultsInBothForms)
{
    // Three inputs with the same result: named, by position, and with a null refresh token beside
    // an unknown field. The nested value of that unknown field has to be skipped whole.
    for (auto const* input : {R"({"access_token":"a"})", R"(["a"])", R"({"access_token":"a","refresh_token":null,"scope":{"x":[1,{}]}})"}) {
        SCOPED_TRACE(input);
        auto token = read_ok<TokenResponse>(input);
        EXPECT_EQ(token.access_token, "a");
        EXPECT_FALSE(token.refresh_token);
        // None of the inputs gives a lifetime, so the default of 3600 applies.
        EXPECT_EQ(token.expires_in, 3600u);
    }
    auto token = read_ok<TokenResponse>(R"(["a","r",60])");
    EXPECT_EQ(token.refresh_token, "r");
    EXPECT_EQ(token.expires_in, 60u);
}

TEST(IdentityRecords, ProfileAccountsAndProjects)
{
    // The email address and the core attributes are not part of the record and are ignored, and
    // the order of the names does not matter.
    auto profile = read_ok<ProfileResponse>(R"({"displayName":"Dana","id":"u1","emailAddress":"d@x","coreAttributes":{}})");
    EXPECT_EQ(profile.id, "u1");
    EXPECT_EQ(profile.display_name, "Dana");
    EXPECT_FALSE(profile.public_alias);
    // By position the id comes first, and the missing display name becomes an empty string, not an
    // error.
    auto short_profile = read_ok<ProfileResponse>(R"(["u1"])");
    EXPECT_EQ(short_profile.id, "u1");
    EXPECT_EQ(short_profile.display_name, "");
    EXPECT_FALSE(short_profile.public_alias);
    EXPECT_EQ(read_ok<ProfileResponse>(R"({"id":"u1","publicAlias":"alias"})").public_alias, "alias");

    // The count is not used: a list without its value is simply empty.
    EXPECT_TRUE(read_ok<AccountListResponse>(R"({"count":0})").value.empty());
    EXPECT_TRUE(read_ok<AccountListResponse>("[]").value.empty());
    // The first account leaves out its address and is still accepted. The second gives all three
    // fields by position.
    auto accounts = read_ok<AccountListResponse>(R"({"value":[{"accountId":"a","accountName":"n"},["b","m","https://m"]]})");
    ASSERT_EQ(accounts.value.size(), 2u);
    EXPECT_EQ(accounts.value[0].account_name, "n");
    EXPECT_FALSE(accounts.value[0].account_uri);
    EXPECT_EQ(accounts.value[1].account_id, "b");
    EXPECT_EQ(accounts.value[1].account_uri, "https://m");

    auto projects = read_ok<ProjectListResponse>(R"({"count":1,"value":[{"id":"p","name":"Payments","state":"wellFormed"}]})");
    ASSERT_EQ(projects.value.size(), 1u);
    EXPECT_EQ(projects.value[0].name, "Payments");
    EXPECT_TRUE(read_ok<ProjectListResponse>("{}").value.empty());
}

TEST(IdentityRecords, NestedIdentities)
{
    auto raw = read_ok<RawIdentity>(R"({"displayName":"D"})");
    EXPECT_EQ(raw.display_name, "D");
    // The unique name may be missing only in the object form. The failure table shows ["D"]
    // refused, since the array form must give both.
    EXPECT_FALSE(raw.unique_name);
    EXPECT_EQ(read_ok<RawIdentity>(R"(["D","d@x"])").unique_name, "d@x");

    // Unlike the raw identity above, this record does without a display name and falls back to an
    // empty string.
    EXPECT_EQ(read_ok<IdentityRef>("{}").display_name, "");
    EXPECT_EQ(read_ok<IdentityRef>("[]").display_name, "");
    EXPECT_EQ(read_ok<IdentityRef>(R"({"displayName":"Ann","id":"x"})").display_name, "Ann");
    EXPECT_EQ(read_ok<PolicyTypeRef>(R"({"displayName":"Build"})").display_name, "Build");
    auto author = read_ok<CommentAuthorEntry>(R"(["i"])");
    EXPECT_EQ(author.id, "i");
    EXPECT_EQ(author.display_name, "");
}

TEST(IdentityRecords, FailuresNameTheirPlace)
{
    // Pointers to readers of the same signature, so that one table can hold cases for different
    // records.
    constexpr auto token = &outcome<TokenResponse>;
    constexpr auto profile = &outcome<ProfileResponse>;
    constexpr auto accounts = &outcome<AccountListResponse>;
    constexpr auto projects = &outcome<ProjectListResponse>;
    FailureCase const cases[] = {
        {token, "{}", "missing field `access_token` at line 1 column 2"},
        {token, "{\n  \"refresh_token\": \"r\"\n}", "missing field `access_token` at line 3 column 1"},
        {token, "[]", "invalid length 0, expected struct TokenResponse with 3 elements at line 1 column 2"},
        {token, R"(["a",null,60,1])", "trailing characters at line 1 column 14"},
        {token, R"({"access_token":"a","expires_in":"3600"})", "invalid type: string \"3600\", expected u64 at line 1 column 39"},
        {token, R"({"access_token":"a","expires_in":3600.0})", "invalid type: floating point `3600.0`, expected u64 at line 1 column 39"},
        {token, R"({"access_token":"a","expires_in":-1})", "invalid value: integer `-1`, expected u64 at line 1 column 35"},
        {token, R"({"access_token":null})", "invalid type: null, expected a string at line 1 column 20"},
        {profile, R"({"displayName":"D"})", "missing field `id` at line 1 column 19"},
        {profile, R"({"id":"a","displayName":null})", "invalid type: null, expected a string at line 1 column 28"},
        {profile, R"({"id":"a","id":"a"})", "duplicate field `id` at line 1 column 14"},
        {profile, R"({"id":7})", "invalid type: integer `7`, expected a string at line 1 column 7"},
        {profile, "[]", "invalid length 0, expected struct ProfileResponse with 3 elements at line 1 column 2"},
        {accounts, R"({"value":null})", "invalid type: null, expected a sequence at line 1 column 13"},
        {accounts, R"({"value":[{"accountId":"a"}]})", "missing field `accountName` at line 1 column 27"},
        {accounts, R"({"value":[["a"]]})", "invalid length 1, expected struct AccountEntry with 3 elements at line 1 column 15"},
        {accounts, R"("x")", "invalid type: string \"x\", expected struct AccountListResponse at line 1 column 3"},
        {projects, R"({"value":[{"id":1,"name":"p"}]})", "invalid type: integer `1`, expected a string at line 1 column 17"},
        {projects, R"({"value":[{"id":"p"}]})", "missing field `name` at line 1 column 20"},
        {&outcome<RawIdentity>, R"(["D"])", "invalid length 1, expected struct RawIdentity with 2 elements at line 1 column 5"},
        {&outcome<RawIdentity>, R"({"uniqueName":"u"})", "missing field `displayName` at line 1 column 18"},
        {&outcome<IdentityRef>, R"({"displayName":null})", "invalid type: null, expected a string at line 1 column 19"},
        {&outcome<IdentityRef>, "null", "invalid type: null, expected struct IdentityRef at line 1 column 4"},
        {&outcome<CommentAuthorEntry>, R"(["i","D",3])", "trailing characters at line 1 column 10"},
    };
    expect_outcomes(cases);
}

} // namespace
} // namespace brinkel::ado::testing
