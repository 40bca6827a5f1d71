/*
 * Runs the update commands by name against a real UpdateService whose updater, identifier source
 * and app are test doubles. Each test first sets what the shared fake updater will answer, then
 * issues a check, which keeps the found release under an identifier, and then an install, which
 * must name that identifier. Progress events and restarts land in the recording app, so a test can
 * follow an install from first chunk to restart or failure. The fixture's updater, flag and app
 * are shared by the calls of one test, so the order of the calls matters.
 */
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/doubles/quiet_app.hpp"
#include "application/usecase/app_handle.hpp"
#include "application/usecase/update_service.hpp"
#include "support/diagnostics.hpp"
#include "tests/application/commands/session_commands_support.hpp"
#include "tests/support/doubles/capturing_sink.hpp"
#include "tests/support/doubles/fake_updater.hpp"

namespace brinkel {
namespace {

// The fixture's identifier source returns this text every time, so tests can name the kept release
// without reading the check's answer. Two checks in one test therefore yield the same identifier.
constexpr std::string_view kept_id = "0123456789abcdef0123456789abcdef";

struct ProgressApp final : testing::QuietApp {
    Status emit_to_all(std::string_view event_name, std::string json_text) override
    {
        // Checked on every emit, so an event under another name fails whichever test caused it.
        EXPECT_EQ(event_name, "update-progress");
        // Stored parsed, so later comparisons do not depend on key order or spacing.
        events.push_back(nlohmann::json::parse(json_text));
        return {};
    }
    // Only counted: a test can then tell a finished install (1) from a failed one (0).
    void restart_program() override { ++restarts; }

    std::vector<nlohmann::json> events;
    int restarts = 0;
};

// Builds an offer for version 0.2.0, newer than the fixture's 0.1.9. The manifest is a parameter
// because the publication date is read from its pub_date entry.
ReleaseOffer offer_at(std::string_view address, nlohmann::json manifest = {{"pub_date", "2026-12-01T10:00:00Z"}})
{
    auto url = parse_url(address);
    // EXPECT rather than ASSERT, since gtest's ASSERT macros cannot be used in a function that
    // returns a value. The empty Url below lets the function finish after a bad address.
    EXPECT_TRUE(url) << address;
    return ReleaseOffer{"0.2.0", "Faster lists", url.value_or(Url{}), std::move(manifest), "c2ln", std::nullopt};
}

class UpdateCommandsTest : public ::testing::Test {
protected:
    // The service holds closures over this fixture, so the members they read are looked up at call
    // time. A test can change the updater's answers or the configured flag after construction and
    // the next command sees it.
    UpdateCommandsTest()
    {
        updater->check_answer = std::optional<ReleaseOffer>(offer_at("https://releases.example/brinkel-0.2.0"));
        state.update = std::make_shared<UpdateService>(
            [this](std::chrono::milliseconds timeout) -> UpdaterResult<std::shared_ptr<Updater>> {
                // Recorded before the configured check, so even a refused request for an updater
                // leaves its timeout here.
                timeouts.push_back(timeout);
                if (!configured)
                    return std::unexpected(UpdaterFailure{UpdaterFailureKind::other, "no key"});
                // Hands out the same fake each time, so what a check and an install record ends up
                // in one object.
                return std::shared_ptr<Updater>(updater);
            },
            "0.1.9", DownloadAddressPolicy::https_only, [] { return std::string(kept_id); });
        // Holds plain pointers to fixture members, so it is valid only as long as the fixture
        // lives.
        context = CommandContext{&state, nullptr, &app};
    }

    CommandOutcome call(std::string_view name, nlohmann::json args = nlohmann::json::object())
    {
        return testing::run_command(name, std::move(args), context);
    }
    // Returns an empty CommandError when the call succeeded or its outcome carries no error
    // object. The caller's comparison of the code then fails, instead of a null pointer being
    // followed.
    CommandError error_of(CommandOutcome const& outcome)
    {
        EXPECT_FALSE(outcome.has_value());
        if (outcome || !outcome.error().error())
            return {};
        return *outcome.error().error();
    }

    std::shared_ptr<FakeUpdater> updater = std::make_shared<FakeUpdater>();
    bool configured = true;
    std::vector<std::chrono::milliseconds> timeouts;
    AppState state;
    ProgressApp app;
    CommandContext context;
};

// The full good path: check, download, install, restart, and then the same identifier again to
// show that it was used up.
TEST_F(UpdateCommandsTest, ACheckKeepsTheReleaseUnderAFreshIdentifierAndTheInstallFetchesIt)
{
    auto const checked = call("check_for_updates");
    ASSERT_TRUE(checked.has_value());
    EXPECT_EQ(nlohmann::json::parse(*checked),
              nlohmann::json::parse(R"({"available":true,"currentVersion":"0.1.9","latestVersion":"0.2.0",)"
                                    R"("notes":"Faster lists","publishedAt":"2026-12-01T10:00:00Z",)"
                                    R"("updateId":"0123456789abcdef0123456789abcdef"})"));
    // Compared before the install, so the one entry belongs to the check: 15 seconds.
    EXPECT_EQ(timeouts, std::vector{std::chrono::milliseconds(15'000)});

    // Chunk sizes first, then the announced total. Here 3 and 4 arrive with no total, so the
    // running count goes 3, then 3 + 4 = 7.
    updater->chunks = {{3, 4}, std::nullopt};
    auto const installed = call("install_update", {{"updateId", kept_id}});
    ASSERT_TRUE(installed.has_value());
    EXPECT_EQ(*installed, "null");
    ASSERT_EQ(updater->downloaded.size(), 1u);
    // The download has its own limit of five minutes, apart from the check's 15 seconds.
    EXPECT_EQ(updater->downloaded[0].request_timeout, std::chrono::milliseconds(300'000));
    EXPECT_EQ(updater->installed, std::vector<std::string>{"package"});
    EXPECT_EQ(app.restarts, 1);
    // Without a Content-Length the total is null until the install, which names what came.
    std::vector<nlohmann::json> const expected{
        nlohmann::json::parse(R"({"updateId":"0123456789abcdef0123456789abcdef","phase":"downloading","downloadedBytes":3,"totalBytes":null,"errorCode":null})"),
        nlohmann::json::parse(R"({"updateId":"0123456789abcdef0123456789abcdef","phase":"downloading","downloadedBytes":7,"totalBytes":null,"errorCode":null})"),
        nlohmann::json::parse(R"({"updateId":"0123456789abcdef0123456789abcdef","phase":"installing","downloadedBytes":7,"totalBytes":7,"errorCode":null})"),
    };
    // Compares the whole list, so an extra, missing or reordered event fails too.
    EXPECT_EQ(app.events, expected);
    // A successful install keeps nothing.
    EXPECT_EQ(error_of(call("install_update", {{"updateId", kept_id}})).code, "UPDATE_SELECTION_EXPIRED");
}

// The identifier is matched exactly: no case folding, trimming or prefix match. The rows are near
// misses of the kept one, with 31 and 33 digits on either side of its 32.
TEST_F(UpdateCommandsTest, OnlyTheKeptIdentifierByteForByteSelectsTheRelease)
{
    struct Row {
        std::string_view name;
        std::string id;
    };
    Row const rows[] = {
        {"upper case", "0123456789ABCDEF0123456789ABCDEF"},
        {"spaces around", " 0123456789abcdef0123456789abcdef "},
        {"cut short", "0123456789abcdef0123456789abcde"},
        {"one more digit", "0123456789abcdef0123456789abcdef0"},
        {"empty", ""},
    };
    // A release must be held first, or the rows would be refused for lack of one and say nothing
    // about the comparison.
    ASSERT_TRUE(call("check_for_updates").has_value());
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto const error = error_of(call("install_update", {{"updateId", row.id}}));
        EXPECT_EQ(error.code, "UPDATE_SELECTION_EXPIRED");
        EXPECT_EQ(error.message, "업데이트를 다시 확인해 주세요.");
        EXPECT_TRUE(error.retryable);
    }
    // No event at all, not even a failed one: the identifier is checked before progress reporting
    // starts.
    EXPECT_TRUE(app.events.empty());
    EXPECT_TRUE(updater->downloaded.empty());
}

TEST_F(UpdateCommandsTest, DownloadAddressRule)
{
    struct Row {
        std::string_view address;
        DownloadAddressPolicy policy;
        bool acceptable;
    };
    Row const rows[] = {
        {"https://releases.example/p", DownloadAddressPolicy::https_only, true},
        {"http://releases.example/p", DownloadAddressPolicy::https_only, false},
        {"https://user@releases.example/p", DownloadAddressPolicy::https_only, false},
        {"https://:secret@releases.example/p", DownloadAddressPolicy::https_only, false},
        {"HTTPS://releases.example/p", DownloadAddressPolicy::https_only, true},
        {"http://127.0.0.1:9/p", DownloadAddressPolicy::https_only, false},
        {"http://127.0.0.1:9/p", DownloadAddressPolicy::also_loopback_http, true},
        {"http://localhost:9/p", DownloadAddressPolicy::also_loopback_http, false},
        {"http://user@127.0.0.1:9/p", DownloadAddressPolicy::also_loopback_http, false},
        {"ftp://releases.example/p", DownloadAddressPolicy::also_loopback_http, false},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.address);
        auto const url = parse_url(row.address);
        // Every address has to parse, so a false answer below comes from the rule and not from the
        // parser.
        ASSERT_TRUE(url);
        EXPECT_EQ(download_address_acceptable(*url, row.policy), row.acceptable);
    }
}

// The fixture's policy is https only, so a plain http offer fails the check itself. The install
// afterwards shows that the refused offer was not kept.
TEST_F(UpdateCommandsTest, AnUnsafeAddressIsRefusedAndNothingIsKept)
{
    updater->check_answer = std::optional<ReleaseOffer>(offer_at("http://releases.example/brinkel"));
    auto const error = error_of(call("check_for_updates"));
    EXPECT_EQ(error.code, "UPDATE_METADATA_INVALID");
    EXPECT_EQ(error.message, "업데이트 주소가 안전하지 않습니다.");
    EXPECT_FALSE(error.retryable);
    EXPECT_EQ(error_of(call("install_update", {{"updateId", kept_id}})).code, "UPDATE_SELECTION_EXPIRED");
}

// Four failure kinds share three codes: network and download_status give the same answer to the
// user.
TEST_F(UpdateCommandsTest, UpdaterFailuresMapToTheirGroups)
{
    struct Row {
        UpdaterFailureKind kind;
        std::string_view code;
        std::string_view message;
        bool retryable;
    };
    Row const rows[] = {
        {UpdaterFailureKind::signature, "UPDATE_SIGNATURE_INVALID", "업데이트 서명 검증에 실패했습니다.", false},
        {UpdaterFailureKind::network, "UPDATE_NETWORK", "업데이트 서버에 연결할 수 없습니다.", true},
        {UpdaterFailureKind::download_status, "UPDATE_NETWORK", "업데이트 서버에 연결할 수 없습니다.", true},
        {UpdaterFailureKind::other, "UPDATE_METADATA_INVALID", "업데이트 정보를 확인하지 못했습니다.", true},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.code);
        // A new sink for each row, so the count of one below covers this row's mapping alone.
        auto sink = std::make_shared<CapturingSink>();
        ScopedDiagSink const scoped(sink);
        auto const mapped = map_updater_error({row.kind, "detail"});
        EXPECT_EQ(mapped, (UpdateFailure{row.code, row.message, row.retryable}));
        auto const events = sink->events();
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].message, "업데이트 작업 실패");
        ASSERT_EQ(events[0].fields.size(), 1u);
        EXPECT_EQ(events[0].fields[0].name, "code");
        // The code is the only field, and the message is fixed text, so the updater's own "detail"
        // appears in neither.
        EXPECT_EQ(events[0].fields[0].value, row.code);
    }
}

// A download that fails leaves the release selected, so the user can try again without a new
// check.
TEST_F(UpdateCommandsTest, AFailedDownloadReportsItsCodeAndKeepsTheRelease)
{
    ASSERT_TRUE(call("check_for_updates").has_value());
    // One chunk of 5 out of an announced 10, after which the download answers with the failure.
    updater->chunks = {{5}, 10};
    updater->download_answer = std::unexpected(UpdaterFailure{UpdaterFailureKind::signature, "does not verify"});
    auto const error = error_of(call("install_update", {{"updateId", kept_id}}));
    EXPECT_EQ(error.code, "UPDATE_SIGNATURE_INVALID");
    EXPECT_FALSE(error.retryable);
    EXPECT_TRUE(updater->installed.empty());
    EXPECT_EQ(app.restarts, 0);
    ASSERT_EQ(app.events.size(), 2u);
    EXPECT_EQ(app.events[0]["totalBytes"], 10);
    // The failed event keeps the 5 bytes counted but sets the total back to null, although 10 was
    // known.
    EXPECT_EQ(app.events[1], nlohmann::json::parse(R"({"updateId":"0123456789abcdef0123456789abcdef","phase":"failed",)"
                                                   R"("downloadedBytes":5,"totalBytes":null,"errorCode":"UPDATE_SIGNATURE_INVALID"})"));

    // Kept: the same identifier installs once the package is good, from zero.
    app.events.clear();
    updater->download_answer = std::string("package");
    ASSERT_TRUE(call("install_update", {{"updateId", kept_id}}).has_value());
    // The second run starts its count anew: 5 again, where a carried-over count would give 10.
    EXPECT_EQ(app.events.front()["downloadedBytes"], 5);
}

// The kind here is other, which a check would report as UPDATE_METADATA_INVALID. Failing at the
// install step gives UPDATE_INSTALL_FAILED instead.
TEST_F(UpdateCommandsTest, AFailedInstallReportsTheInstallCodeAndKeepsTheRelease)
{
    ASSERT_TRUE(call("check_for_updates").has_value());
    updater->chunks = {{4}, 4};
    updater->install_answer = std::unexpected(UpdaterFailure{UpdaterFailureKind::other, "read-only"});
    auto const error = error_of(call("install_update", {{"updateId", kept_id}}));
    EXPECT_EQ(error.code, "UPDATE_INSTALL_FAILED");
    EXPECT_TRUE(error.retryable);
    // Unlike a failed download, a failed install still reports the total, since all 4 bytes had
    // arrived.
    EXPECT_EQ(app.events.back(), nlohmann::json::parse(R"({"updateId":"0123456789abcdef0123456789abcdef","phase":"failed",)"
                                                      R"("downloadedBytes":4,"totalBytes":4,"errorCode":"UPDATE_INSTALL_FAILED"})"));
    EXPECT_EQ(app.restarts, 0);
    updater->install_answer = UpdaterResult<void>();
    EXPECT_TRUE(call("install_update", {{"updateId", kept_id}}).has_value());
}

// The hooks issue commands from inside a running one, on the same thread. A service that waited
// for its turn would hang here, so the answer must be an immediate refusal.
TEST_F(UpdateCommandsTest, ASecondOperationWhileOneRunsIsBusyAtOnce)
{
    std::vector<std::string> inner;
    updater->during_check = [&] {
        inner.push_back(testing::outcome_code(call("check_for_updates")));
        inner.push_back(testing::outcome_code(call("install_update", {{"updateId", kept_id}})));
    };
    ASSERT_TRUE(call("check_for_updates").has_value());
    updater->during_check = nullptr;
    updater->during_download = [&] { inner.push_back(testing::outcome_code(call("check_for_updates"))); };
    ASSERT_TRUE(call("install_update", {{"updateId", kept_id}}).has_value());
    EXPECT_EQ(inner, (std::vector<std::string>{"UPDATE_BUSY", "UPDATE_BUSY", "UPDATE_BUSY"}));
    // The two nested checks were turned away before they reached the updater.
    EXPECT_EQ(updater->checks, 1);
}

// Each check replaces the earlier selection, whatever its result. Finding nothing is a success
// with available false, while a failure is an error, and both leave nothing to install.
TEST_F(UpdateCommandsTest, ACheckThatFindsNothingOrFailsForgetsTheEarlierRelease)
{
    ASSERT_TRUE(call("check_for_updates").has_value());
    updater->check_answer = std::optional<ReleaseOffer>();
    auto const none = call("check_for_updates");
    ASSERT_TRUE(none.has_value());
    // Compared as raw text, which also fixes the key order and the explicit nulls.
    EXPECT_EQ(*none, R"({"available":false,"currentVersion":"0.1.9","latestVersion":null,"notes":null,"publishedAt":null,"updateId":null})");
    EXPECT_EQ(error_of(call("install_update", {{"updateId", kept_id}})).code, "UPDATE_SELECTION_EXPIRED");

    // A release has to be held again, or the failing check below would have nothing to forget.
    updater->check_answer = std::optional<ReleaseOffer>(offer_at("https://releases.example/p"));
    ASSERT_TRUE(call("check_for_updates").has_value());
    updater->check_answer = std::unexpected(UpdaterFailure{UpdaterFailureKind::network, "refused"});
    EXPECT_EQ(error_of(call("check_for_updates")).code, "UPDATE_NETWORK");
    EXPECT_EQ(error_of(call("install_update", {{"updateId", kept_id}})).code, "UPDATE_SELECTION_EXPIRED");
}

// pub_date is passed on as it stands if it is a string, even one that is no date. A missing, null
// or numeric value becomes null and does not fail the check.
TEST_F(UpdateCommandsTest, PublishedAtPassesOnlyATextThrough)
{
    struct Row {
        std::string_view name;
        nlohmann::json manifest;
        nlohmann::json published_at;
    };
    Row const rows[] = {
        {"missing", nlohmann::json::object(), nullptr},
        {"a number", {{"pub_date", 20261201}}, nullptr},
        {"null", {{"pub_date", nullptr}}, nullptr},
        {"unparsed text", {{"pub_date", "sometime soon"}}, "sometime soon"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        updater->check_answer = std::optional<ReleaseOffer>(offer_at("https://releases.example/p", row.manifest));
        auto const checked = call("check_for_updates");
        ASSERT_TRUE(checked.has_value());
        EXPECT_EQ(nlohmann::json::parse(*checked)["publishedAt"], row.published_at);
    }
}

// The factory fails with kind other, yet the answer is UPDATER_NOT_CONFIGURED and not the code
// that kind maps to: failing to get an updater is told apart from an updater that fails.
TEST_F(UpdateCommandsTest, WithoutAnUpdateConfigurationTheCheckSaysSo)
{
    configured = false;
    auto const error = error_of(call("check_for_updates"));
    EXPECT_EQ(error.code, "UPDATER_NOT_CONFIGURED");
    EXPECT_EQ(error.message, "자동 업데이트가 설정되지 않았습니다.");
    EXPECT_FALSE(error.retryable);
    EXPECT_EQ(error.localisation.message_key, "errors.UPDATER_NOT_CONFIGURED");
}

} // namespace
} // namespace brinkel
