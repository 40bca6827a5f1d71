/*
 * Pins the JSON text form of a stored credential, which is either a Pat or an Entra record held in
 * a variant. The helpers pat() and entra() build records, and the tables pair them with text for
 * write_stored_credential and read_stored_credential. Writing has one exact form, while reading
 * accepts several forms and answers nullopt for the rest. PrintTo stands in brinkel::auth and not
 * in the unnamed namespace, because googletest finds it by argument-dependent lookup, which does
 * not search unnamed namespaces.
 */
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "infrastructure/auth/stored_credential.hpp"

namespace brinkel::auth {

// Tokens stay out of test output even when an expectation fails: only the shape is shown.
void PrintTo(StoredCredential const& credential, std::ostream* out)
{
    // get_if gives null when the variant holds the other alternative, so a Pat is handled here and
    // leaves early.
    if (auto const* pat = std::get_if<StoredCredential::Pat>(&credential.value)) {
        *out << "Pat{pat: " << pat->pat.size() << " bytes}";
        return;
    }
    // Relies on Entra being the one alternative left; with a third one in the variant, std::get
    // would throw std::bad_variant_access here.
    auto const& entra = std::get<StoredCredential::Entra>(credential.value);
    *out << "Entra{access_token: " << entra.access_token.size() << " bytes, expires_at_epoch: " << entra.expires_at_epoch
         << ", refresh_token: " << (entra.refresh_token ? std::to_string(entra.refresh_token->size()) + " bytes" : "none")
         << ", tenant: " << entra.tenant << ", method: " << entra.method << "}";
}

namespace {

StoredCredential pat(std::string token) { return {StoredCredential::Pat{std::move(token)}}; }

// The defaults for tenant and method let a table row name just the fields it is about.
StoredCredential entra(std::string access, std::uint64_t expires, std::optional<std::string> refresh,
                       std::string tenant = "organizations", std::string method = "entra_pkce")
{
    return {StoredCredential::Entra{std::move(access), expires, std::move(refresh), std::move(tenant), std::move(method)}};
}

TEST(StoredCredential, WritesCompactJsonInTheFixedMemberOrderAndReadsItBack)
{
    struct Case {
        char const* name;
        StoredCredential record;
        std::string text;
    };
    // An absent refresh token is written as null, not left out. 18446744073709551615 is the
    // largest 64-bit unsigned value and must keep every digit, which a detour through double would
    // lose. In the escape row the quote, the backslash, the newline and byte 0x01 are escaped,
    // while the slash and the UTF-8 letters pass through as they are.
    Case const cases[] = {
        {"pat", pat("tok-1"), R"({"kind":"pat","pat":"tok-1"})"},
        {"entra without refresh token", entra("acc", 1700000000, std::nullopt),
         R"({"kind":"entra","access_token":"acc","expires_at_epoch":1700000000,"refresh_token":null,"tenant":"organizations","method":"entra_pkce"})"},
        {"entra with every field", entra("a", 18446744073709551615u, "r", "contoso.example", "entra_device_code"),
         R"({"kind":"entra","access_token":"a","expires_at_epoch":18446744073709551615,"refresh_token":"r","tenant":"contoso.example","method":"entra_device_code"})"},
        {"escapes only what JSON requires", pat("q\"b\\n\n\x01/\xC3\xA4\xF0\x9F\x98\x80"),
         "{\"kind\":\"pat\",\"pat\":\"q\\\"b\\\\n\\n\\u0001/\xC3\xA4\xF0\x9F\x98\x80\"}"},
        {"epoch zero", entra("a", 0, std::nullopt, "t", "pat"),
         R"({"kind":"entra","access_token":"a","expires_at_epoch":0,"refresh_token":null,"tenant":"t","method":"pat"})"},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.name);
        auto const written = write_stored_credential(row.record);
        ASSERT_TRUE(written.has_value());
        EXPECT_EQ(*written, row.text);
        // The reader returns an optional, so this comparison also fails when the written text is
        // refused.
        EXPECT_EQ(read_stored_credential(*written), row.record);
    }
}

TEST(StoredCredential, ReadsEveryAcceptedForm)
{
    struct Case {
        char const* text;
        StoredCredential record;
    };
    // Object members may come in any order. Members that the kind does not use are skipped
    // whatever their type, as with access_token 5 in a pat record. A missing refresh_token reads
    // like null, and method is kept as spelled, even "ENTRA_PKCE" or "x". The array form goes by
    // position: the kind first, then the fields in written order.
    Case const cases[] = {
        {R"({"pat":"tok","kind":"pat"})", pat("tok")},
        {" \n{\"kind\":\"pat\",\"pat\":\"tok\"}\t ", pat("tok")},
        {R"({"kind":"pat","pat":"tok","access_token":5,"other":[1,{"x":null}]})", pat("tok")},
        {R"({"kind":"entra","access_token":"a","expires_at_epoch":5,"tenant":"t","method":"entra_pkce"})",
         entra("a", 5, std::nullopt, "t")},
        {R"({"method":"entra_pkce","tenant":"t","refresh_token":"r","expires_at_epoch":5,"access_token":"a","kind":"entra"})",
         entra("a", 5, "r", "t")},
        {R"({"kind":"entra","access_token":"a","expires_at_epoch":5,"refresh_token":null,"tenant":"t","method":"x","pat":"p","extra":true})",
         entra("a", 5, std::nullopt, "t", "x")},
        {R"({"kind":"entra","access_token":"a","expires_at_epoch":5,"tenant":"t","method":"ENTRA_PKCE"})",
         entra("a", 5, std::nullopt, "t", "ENTRA_PKCE")},
        {R"(["pat","tok"])", pat("tok")},
        {R"(["entra","a",7,null,"t","entra_pkce"])", entra("a", 7, std::nullopt, "t")},
        {R"(["entra","a",7,"r","t","entra_pkce"])", entra("a", 7, "r", "t")},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(read_stored_credential(row.text), row.record);
    }
}

TEST(StoredCredential, RejectsEverythingElseWhole)
{
    // Near misses of the accepted forms. The kind is case-sensitive, and a repeated member is
    // refused even when both values agree. The expiry must be a plain unsigned integer: 1e3 is
    // refused although its value is whole, and 18446744073709551616 is one past the largest 64-bit
    // value. In the array form the refresh token keeps its place, so
    // ["entra","a",7,"t","entra_pkce"] with five elements is too short and needs a null before
    // "t".
    char const* const cases[] = {
        "",
        "not json",
        R"("pat")",
        "null",
        R"({"pat":"tok"})",
        R"({"kind":"PAT","pat":"tok"})",
        R"({"kind":"ENTRA","access_token":"a","expires_at_epoch":5,"tenant":"t","method":"entra_pkce"})",
        R"({"kind":"token","pat":"tok"})",
        R"({"kind":null,"pat":"tok"})",
        R"({"kind":{"pat":null},"pat":"tok"})",
        R"({"kind":"pat","kind":"pat","pat":"tok"})",
        R"({"kind":"pat","pat":"tok","kind":"entra"})",
        R"({"kind":"pat"})",
        R"({"kind":"pat","pat":null})",
        R"({"kind":"pat","pat":7})",
        R"({"kind":"pat","pat":"a","pat":"b"})",
        R"({"kind":"pat","pat":"tok"} {})",
        R"({"kind":"pat","pat":"tok"},)",
        R"({"kind":"entra","pat":"tok"})",
        R"({"kind":"entra","access_token":"a","expires_at_epoch":-1,"tenant":"t","method":"m"})",
        R"({"kind":"entra","access_token":"a","expires_at_epoch":1.5,"tenant":"t","method":"m"})",
        R"({"kind":"entra","access_token":"a","expires_at_epoch":1e3,"tenant":"t","method":"m"})",
        R"({"kind":"entra","access_token":"a","expires_at_epoch":"5","tenant":"t","method":"m"})",
        R"({"kind":"entra","access_token":"a","expires_at_epoch":18446744073709551616,"tenant":"t","method":"m"})",
        R"({"kind":"entra","access_token":"a","expires_at_epoch":5,"refresh_token":3,"tenant":"t","method":"m"})",
        R"({"kind":"entra","access_token":"a","expires_at_epoch":5,"tenant":"t"})",
        R"({"kind":"entra","access_token":null,"expires_at_epoch":5,"tenant":"t","method":"m"})",
        R"({"kind":"entra","access_token":"a","access_token":"b","expires_at_epoch":5,"tenant":"t","method":"m"})",
        R"(["pat"])",
        R"(["pat","tok","extra"])",
        R"(["entra","a",7,"t","entra_pkce"])",
        R"(["entra","a",7,null,"t","entra_pkce","x"])",
        R"(["PAT","tok"])",
        R"([])",
        R"([1,"tok"])",
    };
    for (char const* text : cases) {
        SCOPED_TRACE(text);
        // No partly filled record comes back: one bad field loses the whole credential.
        EXPECT_EQ(read_stored_credential(text), std::nullopt);
    }
}

TEST(StoredCredential, RefusesToWriteTextThatIsNotUtf8WithoutQuotingIt)
{
    // Byte 0xFF occurs nowhere in valid UTF-8, so one such byte makes the whole token unwritable.
    std::string const secret = "tok-\xFF-en";
    // The bad text stands in turn in the pat, the refresh token and the access token, since each
    // is checked on writing.
    for (auto const& record : {pat(secret), entra("a", 1, secret), entra(secret, 1, std::nullopt)}) {
        // PrintToString goes through PrintTo above, so the trace shows token sizes instead of
        // token text.
        SCOPED_TRACE(::testing::PrintToString(record));
        auto const written = write_stored_credential(record);
        ASSERT_FALSE(written.has_value());
        EXPECT_EQ(written.error().kind(), AppErrorKind::internal);
        // "tok-" is the readable start of the secret; finding it in the message would mean that
        // the error quotes the token.
        EXPECT_EQ(written.error().text().find("tok-"), std::string_view::npos);
    }
}

TEST(StoredCredential, KindFollowsTheVariant)
{
    // kind() follows the alternative held, so a record cannot carry a kind that disagrees with its
    // fields.
    EXPECT_EQ(pat("t").kind(), CredentialKind::pat);
    EXPECT_EQ(entra("a", 1, std::nullopt).kind(), CredentialKind::entra);
}

} // namespace
} // namespace brinkel::auth
