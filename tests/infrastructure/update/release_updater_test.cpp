/*
 * Drives the updater from manifest to replaced program file, with scripted network doubles and a
 * real temporary directory. The fixture writes an old program, and its updaters share the
 * transport and downloader that the tests script and inspect. A successful update goes through
 * check, download and install in that order, each step using the result of the one before. Failure
 * cases look at the error kind and, where a package or swap is involved, at what remains on disk.
 */
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "infrastructure/update/program_swap.hpp"
#include "infrastructure/update/release_updater.hpp"
#include "infrastructure/update/update_public_key.hpp"
#include "tests/infrastructure/update/update_test_keys.hpp"
#include "tests/support/doubles/scripted_transport.hpp"
#include "tests/tools/temp_dir.hpp"

namespace brinkel::update {
namespace {

// Binary mode keeps the bytes comparable with the package. A file that can't be opened reads as an
// empty string.
std::string read_file(std::filesystem::path const& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

void write_file(std::filesystem::path const& path, std::string_view bytes)
{
    // The temporary stream closes at the end of this statement, so the bytes are written out
    // before a caller changes the mode or reads the file.
    std::ofstream(path, std::ios::binary) << bytes;
}

// The iterator gives no fixed order, so a caller expecting more than one name must sort the
// result.
std::vector<std::string> directory_names(std::filesystem::path const& directory)
{
    std::vector<std::string> names;
    for (auto const& entry : std::filesystem::directory_iterator(directory))
        names.push_back(entry.path().filename().string());
    return names;
}

http::HttpResponse response_of(std::uint16_t status, std::string body)
{
    http::HttpResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

// Answers downloads with what was scripted, delivering the body in two chunks.
class ScriptedDownloader final : public http::HttpDownloader {
public:
    // Starts as a successful but default-constructed download, so a test sets its own answer
    // before calling the updater.
    Result<http::HttpDownload> answer = http::HttpDownload{};
    std::vector<http::HttpRequest> requests;

    Result<http::HttpDownload> download(http::HttpRequest request, http::DownloadChunkObserver const& on_chunk) override
    {
        requests.push_back(std::move(request));
        // The result is tested first because reading the status of a failed one is not allowed.
        // Failures, other statuses and empty bodies report no chunks.
        if (answer && answer->status == 200 && !answer->bytes.empty()) {
            // The second chunk takes the remainder, so odd sizes still add up: 31 bytes arrive as
            // 15 and 16.
            auto const half = answer->bytes.size() / 2;
            on_chunk(half, answer->bytes.size());
            on_chunk(answer->bytes.size() - half, answer->bytes.size());
        }
        return answer;
    }
};

class ReleaseUpdaterTest : public ::testing::Test {
protected:
    // The mode is set explicitly, whatever the umask, because the install test expects the new
    // file to have 0755 as well.
    ReleaseUpdaterTest() { write_file(program, "old program"); ::chmod(program.c_str(), 0755); }

    // Builds an updater for installed version 0.1.9 with a 15 second timeout. A failed build is
    // recorded as a test failure and gives null, so callers that go on need their own check.
    std::shared_ptr<Updater> make(std::string key = std::string(update_public_key()))
    {
        auto made = make_release_updater({transport, downloader, "https://releases.example/latest.json", std::move(key),
                                          "0.1.9", program, std::chrono::milliseconds(15'000)});
        EXPECT_TRUE(made) << (made ? "" : made.error().detail);
        return made ? *made : nullptr;
    }

    // Queues one manifest answer and must run before the check that consumes it. The nested braces
    // become JSON objects because their inner lists are pairs starting with a string.
    void serve_manifest(std::string_view version, std::string_view signature)
    {
        nlohmann::json const manifest{
            {"version", version},
            {"platforms", {{"linux-x86_64", {{"url", "https://releases.example/brinkel"}, {"signature", signature}}}}}};
        transport->push_response(200, manifest.dump());
    }

    // Must stay declared before the program path, since members are initialised in declaration
    // order and the path is built from this directory.
    TempDir temp;
    std::filesystem::path const program = temp.path() / "brinkel";
    std::shared_ptr<http::ScriptedTransport> transport = std::make_shared<http::ScriptedTransport>();
    std::shared_ptr<ScriptedDownloader> downloader = std::make_shared<ScriptedDownloader>();
};

TEST_F(ReleaseUpdaterTest, AVerifiedNewerReleaseReplacesTheProgramFile)
{
    std::string const package = "#!/bin/sh\necho 'Brinkel 0.2.0'\n";
    serve_manifest("0.2.0", testing::sign_with("test_update_key.pem", package));
    auto const updater = make();
    ASSERT_TRUE(updater);
    auto offer = updater->check();
    ASSERT_TRUE(offer) << offer.error().detail;
    ASSERT_TRUE(offer->has_value());
    EXPECT_EQ((*offer)->version, "0.2.0");
    EXPECT_EQ((*offer)->download_address.href(), "https://releases.example/brinkel");
    ASSERT_EQ(transport->requests().size(), 1u);
    EXPECT_EQ(transport->requests()[0].total_timeout, std::chrono::milliseconds(15'000));

    (*offer)->request_timeout = std::chrono::milliseconds(300'000);
    downloader->answer = http::HttpDownload{200, package, false};
    std::vector<std::size_t> chunks;
    auto const fetched = updater->download(**offer, [&](std::size_t length, std::optional<std::uint64_t>) { chunks.push_back(length); });
    ASSERT_TRUE(fetched) << fetched.error().detail;
    EXPECT_EQ(chunks.size(), 2u);
    ASSERT_EQ(downloader->requests.size(), 1u);
    EXPECT_EQ(downloader->requests[0].total_timeout, std::chrono::milliseconds(300'000));
    EXPECT_EQ(downloader->requests[0].headers, (http::TextPairs{{"Accept", "application/octet-stream"}}));

    ASSERT_TRUE(updater->install(*fetched));
    EXPECT_EQ(read_file(program), package);
    struct stat status{};
    ASSERT_EQ(::stat(program.c_str(), &status), 0);
    // The mask drops the file type bits that stat also returns, leaving the permissions to
    // compare.
    EXPECT_EQ(status.st_mode & 0777, 0755u);
    // A single name proves that no temporary file stayed beside the program after the swap.
    EXPECT_EQ(directory_names(temp.path()), std::vector<std::string>{"brinkel"});
}

TEST_F(ReleaseUpdaterTest, TheSameOrAnOlderVersionIsNoUpdate)
{
    // The last version is a pre-release of the installed 0.1.9 and therefore older than it.
    for (std::string_view const version : {"0.1.9", "0.1.8", "0.1.9-rc.1"}) {
        SCOPED_TRACE(version);
        serve_manifest(version, "c2ln");
        auto const found = make()->check();
        ASSERT_TRUE(found);
        // Finding nothing newer is a success holding an empty optional, distinct from a failed
        // check.
        EXPECT_FALSE(found->has_value());
    }
}

TEST_F(ReleaseUpdaterTest, ManifestFailuresFallIntoTheirGroups)
{
    struct Row {
        std::string_view name;
        Result<http::HttpResponse> answer;
        UpdaterFailureKind kind;
    };
    // An error status for the manifest counts as a network failure, whereas the same 404 for a
    // package has a kind of its own, download_status.
    Row const rows[] = {
        {"no answer", std::unexpected(AppError(AppErrorKind::network_offline)), UpdaterFailureKind::network},
        {"error status", response_of(404, "{}"), UpdaterFailureKind::network},
        {"not a manifest", response_of(200, "<html>"), UpdaterFailureKind::other},
        {"version that does not parse",
         response_of(200, R"({"version":"next","platforms":{"linux-x86_64":{"url":"https://x/p","signature":"s"}}})"),
         UpdaterFailureKind::other},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        transport->push(row.answer);
        auto const found = make()->check();
        ASSERT_FALSE(found);
        EXPECT_EQ(found.error().kind, row.kind);
    }
}

TEST_F(ReleaseUpdaterTest, APackageThatFailsLeavesTheProgramFileUntouched)
{
    std::string const package = "#!/bin/sh\necho 'Brinkel 0.2.0'\n";
    struct Row {
        std::string_view name;
        Result<http::HttpDownload> answer;
        std::string signature;
        UpdaterFailureKind kind;
    };
    // The too large row has a valid signature and status 200. Only the last field differs from a
    // good download, and that alone must cause the refusal.
    Row const rows[] = {
        {"signed with another key", http::HttpDownload{200, package, false},
         testing::sign_with("other_update_key.pem", package), UpdaterFailureKind::signature},
        {"changed after signing", http::HttpDownload{200, package + " ", false},
         testing::sign_with("test_update_key.pem", package), UpdaterFailureKind::signature},
        {"not found", http::HttpDownload{404, "", false}, testing::sign_with("test_update_key.pem", package),
         UpdaterFailureKind::download_status},
        {"no answer", std::unexpected(AppError(AppErrorKind::network_offline)),
         testing::sign_with("test_update_key.pem", package), UpdaterFailureKind::network},
        {"too large", http::HttpDownload{200, package, true}, testing::sign_with("test_update_key.pem", package),
         UpdaterFailureKind::other},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        downloader->answer = row.answer;
        auto const url = parse_url("https://releases.example/brinkel");
        // The offer is built by hand, so no manifest is needed and only the download step is under
        // test.
        ReleaseOffer const offer{"0.2.0", std::nullopt, *url, nlohmann::json::object(), row.signature, std::nullopt};
        auto const fetched = make()->download(offer, [](std::size_t, std::optional<std::uint64_t>) { });
        // The refusal has to come from the download itself, so the caller never gets a package to
        // install.
        ASSERT_FALSE(fetched);
        EXPECT_EQ(fetched.error().kind, row.kind);
        EXPECT_EQ(read_file(program), "old program");
        EXPECT_EQ(directory_names(temp.path()), std::vector<std::string>{"brinkel"});
    }
}

TEST_F(ReleaseUpdaterTest, WithoutAKeyOrAnEndpointThereIsNoUpdater)
{
    // The first call leaves out the key and the second the endpoint, with the other arguments
    // filled in, so each refusal has one cause.
    EXPECT_FALSE(make_release_updater({transport, downloader, "https://releases.example/latest.json", "", "0.1.9", program}));
    EXPECT_FALSE(make_release_updater({transport, downloader, "", std::string(update_public_key()), "0.1.9", program}));
}

TEST_F(ReleaseUpdaterTest, ASwapThatCannotFinishRemovesItsTemporaryFile)
{
    // A directory where the program should be: the rename over it fails.
    auto const blocked = temp.path() / "blocked";
    std::filesystem::create_directories(blocked / "inside");
    auto const swapped = replace_program_file(blocked, "new program");
    ASSERT_FALSE(swapped);
    EXPECT_EQ(swapped.error().kind, UpdaterFailureKind::other);
    auto names = directory_names(temp.path());
    // Two entries are expected here, the blocked directory and the fixture's program, so their
    // order has to be fixed first.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"blocked", "brinkel"}));
    // The swap replaces an existing file and does not create a missing one.
    EXPECT_FALSE(replace_program_file(temp.path() / "absent", "new program"));
}

} // namespace
} // namespace brinkel::update
