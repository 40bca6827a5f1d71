/*
 * Checks the files embedded in the program against the built web directory on disk, which is the
 * reference throughout. Lookup and expansion are tested directly, then the mapping from request
 * targets to assets, and last a real loopback server that runs on its own thread and is asked over
 * HTTP with and without Brotli. The names of the script and stylesheet are read from the built
 * index.html, so a build that renames them needs no change here.
 */
#include <brotli/decode.h>
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <thread>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

#include "platform/assets/asset_expansion.hpp"
#include "platform/assets/embedded_asset.hpp"
#include "platform/assets/embedded_page_source.hpp"
#include "platform/assets/page_assets.hpp"
#include "platform/shell/loopback_shell.hpp"
#include "support/base64.hpp"
#include "support/sha256.hpp"

namespace brinkel {
namespace {

// The path needs its leading slash: substr(1) drops it, because joining an absolute path would
// discard the directory, and it throws on an empty path. A file that cannot be opened records a
// failure and reads as empty.
std::string built_file(std::string_view path) {
    std::ifstream in{std::filesystem::path{BRINKEL_WEB_DIST_DIR} / path.substr(1), std::ios::binary};
    EXPECT_TRUE(in) << path;
    return {std::istreambuf_iterator<char>{in}, {}};
}

// The script and stylesheet that the built page shell names, e.g. "/assets/index-AbC123.js".
std::string referenced(std::string const& page, std::string const& pattern) {
    std::smatch match;
    EXPECT_TRUE(std::regex_search(page, match, std::regex{pattern})) << pattern;
    // Without a match the result list is empty, so the caller goes on with an empty string after
    // the recorded failure. The pattern must have a capture group, as group 1 is what is returned.
    return match.size() > 1 ? match[1].str() : std::string{};
}

TEST(EmbeddedAssets, HoldsThePageShellCompressed) {
    auto const* page = find_embedded_asset("/index.html");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->content_type, "text/html; charset=utf-8");
    auto const expanded = expand_asset(*page);
    ASSERT_TRUE(expanded.has_value());
    EXPECT_EQ(*expanded, built_file("/index.html"));
    // The stored bytes must differ from the text, or the table would hold the page uncompressed.
    EXPECT_NE(std::string_view(reinterpret_cast<char const*>(page->stored.data()), page->stored.size()), *expanded);
}

TEST(EmbeddedAssets, EveryBuiltFileExpandsToItsOriginal) {
    std::size_t built = 0;
    for (auto const& entry : std::filesystem::recursive_directory_iterator{BRINKEL_WEB_DIST_DIR}) {
        if (!entry.is_regular_file()) continue;
        ++built;
        // The path is made relative by its text alone and written with forward slashes, so a file
        // assets/x.js under the directory is looked up as "/assets/x.js".
        auto const path = "/" + entry.path().lexically_relative(BRINKEL_WEB_DIST_DIR).generic_string();
        SCOPED_TRACE(path);
        auto const* asset = find_embedded_asset(path);
        ASSERT_NE(asset, nullptr);
        auto const expanded = expand_asset(*asset);
        ASSERT_TRUE(expanded.has_value());
        EXPECT_EQ(expanded->size(), asset->expanded_size);
        EXPECT_EQ(*expanded, built_file(path));
    }
    // Each file on disk was found above, so an equal count leaves no room for a table entry
    // without a file.
    EXPECT_EQ(embedded_assets().size(), built);
}

TEST(EmbeddedAssets, PageShellNamesItsScriptStylesheetAndIcons) {
    auto const page = built_file("/index.html");
    struct Row {
        std::string path;
        std::string_view content_type;
    };
    // The patterns spell out the attributes in the order the build writes them; a changed order or
    // a dropped crossorigin fails the test.
    Row const rows[] = {
        {referenced(page, R"re(<script type="module" crossorigin src="([^"]+\.js)")re"), "text/javascript; charset=utf-8"},
        {referenced(page, R"re(<link rel="stylesheet" crossorigin href="([^"]+\.css)")re"), "text/css; charset=utf-8"},
        {"/favicon.ico", "image/x-icon"},
        {"/logo.png", "image/png"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.path);
        auto const* asset = find_embedded_asset(row.path);
        ASSERT_NE(asset, nullptr);
        EXPECT_EQ(asset->content_type, row.content_type);
    }
}

TEST(EmbeddedAssets, ScriptHashSourceMatchesTheScript) {
    auto const script = referenced(built_file("/index.html"), R"re(src="([^"]+\.js)")re");
    auto const expected = "'sha256-" + base64_encode(sha256(built_file(script))) + "'";
    auto const sources = embedded_global_hash_sources();
    ASSERT_EQ(sources.size(), 1U);
    EXPECT_EQ(sources[0], expected);
    // The opening quote and "sha256-" take 8 characters, the Base64 form of a 32-byte digest takes
    // 44 and the closing quote 1, which makes 53.
    EXPECT_EQ(sources[0].size(), 53U);
}

// One character outside Latin-1 makes the web engine keep the whole script at two bytes a character.
TEST(EmbeddedAssets, ScriptIsPlainAscii) {
    auto const script = built_file(referenced(built_file("/index.html"), R"re(src="([^"]+\.js)")re"));
    ASSERT_FALSE(script.empty());
    // Where char is signed, a byte such as 0xE2 is negative and would not compare greater than
    // 0x7f without the cast.
    auto const wide = std::ranges::find_if(script, [](char c) { return static_cast<unsigned char>(c) > 0x7f; });
    EXPECT_EQ(wide, script.end()) << "a raw byte at " << (wide - script.begin());
}

TEST(EmbeddedAssets, LookupIsExact) {
    // Request rules do not apply at this level: "/" finds nothing here, while serve_page_asset
    // turns it into "/index.html".
    for (std::string_view const path : {"index.html", "/index.htm", "/index.html/", "/INDEX.HTML", "", "/"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(find_embedded_asset(path), nullptr);
    }
}

TEST(EmbeddedAssets, CorruptStoredBytesCountAsAbsent) {
    auto const* page = find_embedded_asset("/index.html");
    ASSERT_NE(page, nullptr);
    std::vector<unsigned char> truncated(page->stored.begin(), page->stored.end() - 1);
    std::vector<unsigned char> garbage(page->stored.size(), 0xFF);
    // Two rows damage the bytes and two keep good bytes with a size that is off by one, so a
    // stream that decodes well is still refused when its length differs from expanded_size.
    EmbeddedAsset const rows[] = {
        {page->path, page->content_type, truncated, page->expanded_size},
        {page->path, page->content_type, garbage, page->expanded_size},
        {page->path, page->content_type, page->stored, page->expanded_size - 1},
        {page->path, page->content_type, page->stored, page->expanded_size + 1},
    };
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(expand_asset(rows[i]).has_value());
        EXPECT_FALSE(asset_expands(rows[i]));
    }
    EXPECT_TRUE(asset_expands(*page));
}

TEST(PageAssets, ResolvesRequestTargets) {
    struct Row {
        std::string_view target;
        std::string_view served_path;
        bool is_page;
    };
    // A query or fragment is dropped and a missing leading slash is supplied, so "favicon.ico?v=2"
    // gives "/favicon.ico". A target that names no asset falls back to the page, even one under
    // /assets/.
    Row const rows[] = {
        {"/", "/index.html", true},
        {"", "/index.html", true},
        {"index.html?view=tray", "/index.html", true},
        {"/index.html#token=abc", "/index.html", true},
        {"/index", "/index.html", true},
        {"/settings", "/index.html", true},
        {"/assets/missing.js", "/index.html", true},
        {"/logo.png", "/logo.png", false},
        {"favicon.ico?v=2", "/favicon.ico", false},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.target);
        auto const served = serve_page_asset(row.target);
        ASSERT_TRUE(served.has_value());
        EXPECT_EQ(served->path, row.served_path);
        EXPECT_EQ(served->is_page, row.is_page);
        EXPECT_EQ(served->body, built_file(row.served_path));
    }
}

// The one-shot decoder cannot grow its output, so 8 MiB is set aside first; size goes in as that
// capacity and comes back as the number of bytes written. A larger file would count as not
// expanding.
std::string expanded_brotli(std::string const& stored) {
    std::string out(8 * 1024 * 1024, '\0');
    std::size_t size = out.size();
    if (BrotliDecoderDecompress(stored.size(), reinterpret_cast<std::uint8_t const*>(stored.data()), &size,
                                reinterpret_cast<std::uint8_t*>(out.data())) != BROTLI_DECODER_RESULT_SUCCESS)
        return "(does not expand)";
    out.resize(size);
    return out;
}

// The real asset table over the loopback, as a browser asks for it with and without Brotli.
TEST(PageAssets, TheLoopbackSendsBrotliClientsTheStoredBytesOfTheFile) {
    auto const script = referenced(built_file("/index.html"), R"re(src="([^"]+\.js)")re");
    auto const* stored = find_embedded_asset(script);
    ASSERT_NE(stored, nullptr);
    EmbeddedPageSource const pages;
    std::ostringstream announced;
    auto shell = platform::LoopbackShell::create(platform::LoopbackOptions{0, &announced}, {}, pages);
    ASSERT_TRUE(shell.has_value()) << shell.error().text();
    // run holds its thread until quit is called, so the requests are made from the test's own
    // thread.
    std::thread runner([&] { (void)(*shell)->run(); });

    struct Row {
        std::string target;
        char const* accept_encoding;
        char const* content_encoding;
    };
    Row const rows[] = {
        {script, "gzip, deflate, br, zstd", "br"},
        {script, "gzip, deflate", ""},
        {"/index.html?view=tray", "br", "br"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.target + " with " + row.accept_encoding);
        httplib::Client client("127.0.0.1", (*shell)->port());
        // httplib would otherwise expand the body itself, and the bytes as sent could not be
        // compared.
        client.set_decompress(false);
        auto answer = client.Get(row.target, {{"Accept-Encoding", row.accept_encoding}});
        ASSERT_TRUE(answer);
        EXPECT_EQ(answer->status, 200);
        EXPECT_EQ(answer->get_header_value("Content-Encoding"), row.content_encoding);
        // Cuts the query, so "/index.html?view=tray" reads the file "/index.html"; without a
        // question mark the whole target is kept.
        auto const file = built_file(row.target.substr(0, row.target.find('?')));
        // An empty expectation means that the header is absent, for which httplib gives an empty
        // string.
        if (*row.content_encoding == '\0') {
            EXPECT_EQ(answer->body, file);
            continue;
        }
        EXPECT_EQ(expanded_brotli(answer->body), file);
        // The variable stored is the script's entry, so the length is compared for the script
        // alone. An equal length shows that the embedded bytes went out as they are.
        if (row.target == script) {
            EXPECT_EQ(answer->body.size(), stored->stored.size());
        }
    }
    // The page keeps its policy in the stored form.
    httplib::Client client("127.0.0.1", (*shell)->port());
    // This client keeps httplib's own expansion on, so the body can be compared with the file
    // directly.
    auto page = client.Get("/", {{"Accept-Encoding", "br"}});
    ASSERT_TRUE(page);
    EXPECT_EQ(page->body, built_file("/index.html"));
    EXPECT_NE(page->get_header_value("Content-Security-Policy").find("'self'"), std::string::npos);

    (*shell)->quit(0);
    // The quit must come first, or this join would wait for a run that does not end.
    runner.join();
}

} // namespace
} // namespace brinkel
