/*
 * Checks that the description of a payload type agrees with the JSON its writer produces. A value
 * is written, parsed with its key order kept, and walked together with its description, comparing
 * the keys of each described record. Further tests fix the exact description of single kinds of
 * payload: plain values, optionals, lists, nested records and tagged unions. Describing a payload
 * returns its type and fills a shared table with the records it names, and the walk looks them up
 * there.
 */
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "application/commands/payloads/account_payloads.hpp"
#include "application/commands/payloads/pr_creation_payloads.hpp"
#include "application/commands/payloads/pr_payloads.hpp"
#include "application/commands/payloads/settings_payloads.hpp"
#include "application/commands/payloads/tray_payloads.hpp"
#include "application/commands/payloads/work_item_payloads.hpp"
#include "lib/payload_description.hpp"
#include "support/json/writer.hpp"

namespace brinkel {
namespace {

using commands::AccountDto;
using commands::OrganizationDto;

// Walks a written value beside its description: every object's keys, in order, must be
// the described record's keys.
void expect_keys_agree(nlohmann::ordered_json const& written, PayloadJson const& type, PayloadRecords const& records)
{
    // A null has no keys to compare, and a type given as a plain word has no record behind it.
    if (written.is_null() || !type.is_object())
        return;
    // The optional itself leaves no trace in the written JSON, so the same value is compared with
    // the inner type.
    if (type.contains("optional"))
        return expect_keys_agree(written, type["optional"], records);
    if (type.contains("list")) {
        ASSERT_TRUE(written.is_array());
        // An empty list compares nothing, which is why the tests below put an element into the
        // lists they want covered.
        for (auto const& element : written)
            expect_keys_agree(element, type["list"], records);
        return;
    }
    // Enums and unions end the walk here; unions have a test of their own below.
    if (!type.contains("record"))
        return;
    ASSERT_TRUE(written.is_object()) << written;
    // at() throws when the description names a record that it did not add to the table.
    auto const& fields = records.at(type["record"].get<std::string>());
    // ordered_json keeps the keys as they were written. Plain json would sort them and hide a
    // difference in order.
    std::vector<std::string> written_keys;
    for (auto const& [key, value] : written.items())
        written_keys.push_back(key);
    std::vector<std::string> described_keys;
    for (auto const& field : fields)
        described_keys.push_back(field["key"]);
    // Has to stop before the loop below, because indexing a const object with a key it lacks is
    // undefined.
    ASSERT_EQ(written_keys, described_keys) << type;
    for (auto const& field : fields)
        expect_keys_agree(written[field["key"].get<std::string>()], field["type"], records);
}

// Type and value come from the same Payload, and the records table is filled by describe_payload
// before the walk reads it.
template <class Payload>
void expect_description_matches_writer(Payload const& value)
{
    PayloadRecords records;
    PayloadJson const type = describe_payload<Payload>(records);
    expect_keys_agree(nlohmann::ordered_json::parse(json::write_json(value)), type, records);
}

TEST(PayloadDescription, KeysAreTheKeysWriteJsonWrites)
{
    // The values are mostly default-made, since only keys are compared. Lists get one element and
    // assigned_to gets a value, so that the nested records are written and not passed over.
    AccountDto account;
    account.organizations.push_back(OrganizationDto{"contoso", "org-1", "https://dev.azure.com/contoso"});
    expect_description_matches_writer(account);
    expect_description_matches_writer(std::optional<AccountDto>(account));
    expect_description_matches_writer(commands::SettingsDto{});
    expect_description_matches_writer(commands::LoginResultDto{});

    commands::PrDetailDto detail;
    detail.reviewers.push_back({});
    expect_description_matches_writer(std::vector<commands::PrDetailDto>{detail});

    commands::WorkItemDetailDto work_item;
    work_item.assigned_to = commands::IdentityDto{};
    work_item.available_states.push_back({});
    work_item.relations.push_back({});
    expect_description_matches_writer(work_item);

    commands::TraySnapshotDto tray;
    tray.pull_requests.push_back({});
    tray.failed_builds.push_back({});
    expect_description_matches_writer(tray);
}

TEST(PayloadDescription, DescribesEachKindOfPayload)
{
    struct Row {
        char const* what;
        // A function pointer lets rows for different payload types share one table.
        PayloadJson (*describe)(PayloadRecords&);
        char const* expected;
    };
    Row const rows[] = {
        {"null", &describe_payload<NoPayload>, R"("null")"},
        {"count", &describe_payload<std::uint32_t>, R"("integer")"},
        {"text", &describe_payload<std::string>, R"("string")"},
        {"optional record", &describe_payload<std::optional<commands::WorkspaceSelectionDto>>,
         R"({"optional":{"record":"WorkspaceSelectionDto"}})"},
        {"list of records", &describe_payload<std::vector<OrganizationDto>>, R"({"list":{"record":"OrganizationDto"}})"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.what);
        // A fresh table for each row, so no row sees records added by an earlier one.
        PayloadRecords records;
        EXPECT_EQ(row.describe(records).dump(), row.expected);
    }

    // Describing AccountDto alone must also add OrganizationDto, which it reaches through its list
    // of organizations.
    PayloadRecords records;
    describe_payload<AccountDto>(records);
    ASSERT_TRUE(records.contains("OrganizationDto")) << "a nested record is listed too";
    EXPECT_EQ(records.at("AccountDto").dump(),
              R"([{"key":"id","type":"string"},{"key":"displayName","type":"string"},)"
              R"({"key":"authMethod","type":{"enum":["entra_device_code","entra_pkce","pat"]}},)"
              R"({"key":"organizations","type":{"list":{"record":"OrganizationDto"}}},)"
              R"({"key":"offline","type":"boolean"},{"key":"sessionOnly","type":"boolean"}])");
}

// A union names the key that tells its variants apart, here "state", and for each variant the word
// written under that key. The order of the variants is checked too.
TEST(PayloadDescription, TaggedUnionsNameEachVariantAndItsKeys)
{
    PayloadRecords records;
    PayloadJson const type = describe_payload<commands::PrCreationAttemptDto>(records);
    EXPECT_EQ(type["union"]["tag"], "state");
    std::vector<std::string> words;
    for (auto const& variant : type["union"]["variants"])
        words.push_back(variant["word"]);
    EXPECT_EQ(words, (std::vector<std::string>{"submitting", "created", "existing", "unknown", "rejected", "not_sent"}));
    // The error is written after the declared fields, as write_pr_creation_attempt_dto does.
    EXPECT_EQ(records.at("PrCreationRejectedDto").dump(),
              R"([{"key":"attemptId","type":"string"},{"key":"error","type":"CommandError"}])");
    // Only attemptId is listed: the tag belongs to the union's description and is not repeated
    // among the fields of a variant.
    EXPECT_EQ(records.at("PrCreationSubmittingDto").dump(), R"([{"key":"attemptId","type":"string"}])");
}

} // namespace
} // namespace brinkel
