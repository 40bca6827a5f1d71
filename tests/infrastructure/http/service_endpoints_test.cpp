/*
 * Checks the built-in service addresses, the set the running process uses, and the JSON form that
 * can replace them. The parser needs three addresses and takes a fourth, the update manifest, as
 * optional. Its result is either a full set of endpoints or an error, so the tests assert which
 * one they hold before reading it.
 */
#include <cstdlib>
#include <string_view>

#include <gtest/gtest.h>

#include "infrastructure/http/service_endpoints.hpp"

namespace brinkel::http {
namespace {

TEST(ServiceEndpoints, PublicAddressesHaveTheirDocumentedShape)
{
    auto const endpoints = public_service_endpoints();
    EXPECT_EQ(endpoints.organization_base, "https://dev.azure.com/");
    EXPECT_EQ(endpoints.profile_base, "https://app.vssps.visualstudio.com");
    EXPECT_EQ(endpoints.authority, "https://login.microsoftonline.com");
    EXPECT_TRUE(endpoints.update_manifest.starts_with("https://"));
}

TEST(ServiceEndpoints, ProcessUsesThePublicAddressesUnlessATestHookSaysOtherwise)
{
#ifdef BRINKEL_TEST_HOOKS
    // The variable counts as set even when it is empty, since getenv then returns a non-null
    // pointer. Builds without the macro do not look at it here and always run the comparison.
    if (std::getenv("BRINKEL_TEST_ENDPOINTS"))
        GTEST_SKIP() << "endpoints replaced for this run";
#endif
    EXPECT_EQ(service_endpoints(), public_service_endpoints());
}

TEST(ServiceEndpoints, ReadsTheTestForm)
{
    auto const endpoints = parse_service_endpoints(
        R"({"organization_base":"http://127.0.0.1:8080/","profile_base":"http://127.0.0.1:8080","authority":"http://127.0.0.1:9090"})");
    ASSERT_TRUE(endpoints) << endpoints.error().text();
    EXPECT_EQ(endpoints->organization_base, "http://127.0.0.1:8080/");
    EXPECT_EQ(endpoints->profile_base, "http://127.0.0.1:8080");
    EXPECT_EQ(endpoints->authority, "http://127.0.0.1:9090");
    // The form above leaves this key out, so the public address fills the gap.
    EXPECT_EQ(endpoints->update_manifest, public_service_endpoints().update_manifest);
}

TEST(ServiceEndpoints, ReadsAnUpdateManifestAddressWhenGiven)
{
    // The two adjacent raw literals join into a single JSON text before the call.
    auto const endpoints = parse_service_endpoints(
        R"({"organization_base":"http://127.0.0.1:1/","profile_base":"http://127.0.0.1:1","authority":"http://127.0.0.1:1",)"
        R"("update_manifest":"http://127.0.0.1:7/brinkel/latest.json"})");
    ASSERT_TRUE(endpoints) << endpoints.error().text();
    EXPECT_EQ(endpoints->update_manifest, "http://127.0.0.1:7/brinkel/latest.json");
}

TEST(ServiceEndpoints, RefusesIncompleteOrMisshapenForms)
{
    using namespace std::string_view_literals;
    struct Row {
        std::string_view name;
        std::string_view text;
    };
    // The object rows each depart from an accepted form in one point, so a refusal can be pinned
    // on that point. In the NUL row the sv suffix covers the joined literal and keeps the three
    // bytes after the closing brace; a plain C string would end at the NUL and leave a valid form.
    // The slash rules are opposite: the organization base must end in one, the authority must not.
    Row const rows[] = {
        {"not JSON", "organization_base=x"},
        {"more after a NUL",
         R"({"organization_base":"http://127.0.0.1:1/","profile_base":"http://127.0.0.1:1","authority":"http://127.0.0.1:1"})"
         "\0{}"sv},
        {"not an object", R"(["http://127.0.0.1/"])"},
        {"missing authority", R"({"organization_base":"http://127.0.0.1:1/","profile_base":"http://127.0.0.1:1"})"},
        {"unknown key",
         R"({"organization_base":"http://127.0.0.1:1/","profile_base":"http://127.0.0.1:1","authority":"http://127.0.0.1:1","extra":"x"})"},
        {"organisation base without slash",
         R"({"organization_base":"http://127.0.0.1:1","profile_base":"http://127.0.0.1:1","authority":"http://127.0.0.1:1"})"},
        {"authority with slash",
         R"({"organization_base":"http://127.0.0.1:1/","profile_base":"http://127.0.0.1:1","authority":"http://127.0.0.1:1/"})"},
        {"not a web address",
         R"({"organization_base":"file:///tmp/","profile_base":"http://127.0.0.1:1","authority":"http://127.0.0.1:1"})"},
        {"update manifest not a web address",
         R"({"organization_base":"http://127.0.0.1:1/","profile_base":"http://127.0.0.1:1","authority":"http://127.0.0.1:1","update_manifest":"ftp://x/y"})"},
        {"not a text",
         R"({"organization_base":"http://127.0.0.1:1/","profile_base":8080,"authority":"http://127.0.0.1:1"})"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto const endpoints = parse_service_endpoints(row.text);
        // This must stop the test on an accepted form, because error() may be read only when there
        // is no value.
        ASSERT_FALSE(endpoints);
        EXPECT_EQ(endpoints.error().kind(), AppErrorKind::internal);
    }
}

} // namespace
} // namespace brinkel::http
