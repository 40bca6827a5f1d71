/*
 * Checks the English and Korean text catalogs on disk against the copies embedded in the program,
 * a strict line layout, the expected key list and each other. Most tests loop over one table that
 * pairs a file path with accessors for the embedded bytes and the parsed catalog. A file's bytes
 * go through read_file_bytes into read_catalog_layout, which gives a reading that does not depend
 * on TextCatalog. The last two tests feed that line reader and placeholder_names hand-made input,
 * so the tools the other tests lean on are checked too.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "infrastructure/localization/catalog_documents.hpp"
#include "infrastructure/localization/catalogs.hpp"
#include "tests/infrastructure/localization/backend_texts.hpp"
#include "tests/infrastructure/localization/catalog_keys.hpp"
#include "tests/infrastructure/localization/catalog_lines.hpp"

namespace brinkel::localization {
namespace {

using testing::CatalogLayout;
using testing::placeholder_names;
using testing::read_catalog_layout;

// The two accessors are plain function pointers, so building the table stores their addresses and
// calls neither of them.
struct Language {
    std::string_view name;
    std::string file;
    std::string_view (*embedded)();
    TextCatalog const& (*catalog)();
};

// English must stay at index 0 and Korean at index 1, because the placeholder test picks them by
// position.
Language const languages[] = {
    {"English", std::string(BRINKEL_CATALOG_DIR) + "/en.json", english_catalog_document, english_catalog},
    {"Korean", std::string(BRINKEL_CATALOG_DIR) + "/ko.json", korean_catalog_document, korean_catalog},
};

// Reads and parses the file again on each call, so a test that needs the layout more than once
// keeps it in a local.
CatalogLayout layout_of(Language const& language)
{
    return read_catalog_layout(testing::read_file_bytes(language.file));
}

TEST(CatalogDocument, TheProgramEmbedsTheCommittedFilesByteForByte)
{
    for (auto const& language : languages) {
        SCOPED_TRACE(language.name);
        auto const file = testing::read_file_bytes(language.file);
        // read_file_bytes gives an empty string for a file it cannot open. Stopping here reports
        // the path instead of a bare mismatch below.
        ASSERT_FALSE(file.empty()) << language.file;
        // The comparison sits inside EXPECT_TRUE, so a mismatch prints a false condition and not
        // two whole catalogs.
        EXPECT_TRUE(file == language.embedded());
    }
}

TEST(CatalogDocument, HasTheExactLineLayout)
{
    for (auto const& language : languages) {
        SCOPED_TRACE(language.name);
        auto const layout = layout_of(language);
        for (auto const& fault : layout.faults)
            ADD_FAILURE() << fault;
        // A line whose key or value cannot be read is left out of the entries, so the count falls
        // short. A line with only a comma fault is still counted.
        EXPECT_EQ(layout.entries.size(), testing::catalog_keys.size());
    }
}

TEST(CatalogDocument, HoldsEveryKeyOnceInCatalogOrder)
{
    for (auto const& language : languages) {
        SCOPED_TRACE(language.name);
        auto const layout = layout_of(language);
        // Fatal, because the loop below uses the entry index on catalog_keys as well.
        ASSERT_EQ(layout.entries.size(), testing::catalog_keys.size());
        for (std::size_t i = 0; i < layout.entries.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(layout.entries[i].key, testing::catalog_keys[i]);
        }
        // The parsed catalog agrees with the line reading, so no key is duplicated.
        EXPECT_EQ(language.catalog().size(), testing::catalog_keys.size());
        // find gives an optional, so a key the parsed catalog lacks fails here just like a
        // differing value.
        for (auto const& entry : layout.entries)
            EXPECT_EQ(language.catalog().find(entry.key), entry.value) << entry.key;
    }
}

TEST(CatalogDocument, EveryValueIsARealText)
{
    for (auto const& language : languages) {
        SCOPED_TRACE(language.name);
        for (auto const& entry : layout_of(language).entries) {
            SCOPED_TRACE(entry.key);
            // "common.message.retry" gives "retry". For a key without a dot, rfind gives npos,
            // npos + 1 wraps to 0 and the whole key is taken.
            std::string const last_segment = entry.key.substr(entry.key.rfind('.') + 1);
            EXPECT_FALSE(entry.value.empty());
            EXPECT_NE(entry.value, entry.key);
            // The four checks refuse an untranslated value: an empty one, the key itself, the key
            // in braces anywhere in the text, or a text that is only the last segment in braces,
            // such as "{retry}".
            EXPECT_EQ(entry.value.find("{" + entry.key + "}"), std::string::npos);
            EXPECT_NE(entry.value, "{" + last_segment + "}");
            // The cast matters for Korean text: its UTF-8 bytes are 0x80 and above, which are
            // negative where char is signed and would fail the comparison with 0x20.
            for (char c : entry.value)
                EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n');
        }
    }
}

TEST(CatalogDocument, BothLanguagesUseTheSamePlaceholdersPerKey)
{
    auto const english = layout_of(languages[0]);
    auto const korean = layout_of(languages[1]);
    ASSERT_EQ(english.entries.size(), korean.entries.size());
    std::set<std::string> used;
    for (std::size_t i = 0; i < english.entries.size(); ++i) {
        SCOPED_TRACE(english.entries[i].key);
        auto const names = placeholder_names(english.entries[i].value);
        // Sets are compared, so a translation may reorder or repeat a placeholder but not add,
        // drop or rename one.
        EXPECT_EQ(names, placeholder_names(korean.entries[i].value));
        used.insert(names.begin(), names.end());
    }
    std::set<std::string> const approved_names{
        "ago", "approved", "count", "eligible", "excluded", "failed", "id", "language", "matching",
        "name", "notSent", "number", "p0", "p1", "p2", "scope", "seconds", "settled", "severity",
        "shown", "state", "theme", "time", "title", "total", "type", "unknown"};
    // Equality works both ways: a new name in a text fails until it is listed, and a listed name
    // no English text uses fails until it is removed. A "<stray brace>" entry fails here too.
    EXPECT_EQ(used, approved_names);
}

TEST(CatalogDocument, HoldsTheBackEndTextsExactly)
{
    for (auto const& row : testing::backend_texts) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(english_catalog().find(row.key), row.english);
        EXPECT_EQ(korean_catalog().find(row.key), row.korean);
    }
}

TEST(CatalogDocument, KeysHaveTheDottedShape)
{
    for (auto const key : testing::catalog_keys) {
        SCOPED_TRACE(key);
        EXPECT_GE(key.size(), 9u);
        EXPECT_LE(key.size(), 94u);
        EXPECT_EQ(key.find(".."), std::string_view::npos);
        EXPECT_FALSE(key.starts_with('.') || key.ends_with('.'));
        for (char c : key)
            EXPECT_TRUE((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                        c == '.');
    }
}

TEST(PlaceholderNames, FindsNamesAndFlagsStrayBraces)
{
    struct Row {
        std::string_view text;
        std::set<std::string> expected;
    };
    Row const rows[] = {
        {"no placeholder", {}},
        {"{p0} and {p1}, {p0} again", {"p0", "p1"}},
        {"PR #{id}", {"id"}},
        {"{not_sent} {notSent}", {"not_sent", "notSent"}},
        {"{p0", {"<stray brace>"}},
        {"p0}", {"<stray brace>"}},
        {"{}", {"<stray brace>"}},
        {"{a b}", {"<stray brace>"}},
    };
    // "{}" and "{a b}" each yield two stray braces, one for the opening and one for the closing,
    // which the set merges into a single entry.
    for (auto const& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(placeholder_names(row.text), row.expected);
    }
}

TEST(CatalogLayoutReader, RejectsDeviationsFromTheLayout)
{
    struct Row {
        std::string_view name;
        std::string_view document;
    };
    Row const rows[] = {
        {"LF line ends", "{\n  \"a.b\": \"x\"\n}\n"},
        {"no final line end", "{\r\n  \"a.b\": \"x\"\r\n}"},
        {"trailing comma", "{\r\n  \"a.b\": \"x\",\r\n}\r\n"},
        {"missing comma", "{\r\n  \"a.b\": \"x\"\r\n  \"a.c\": \"y\"\r\n}\r\n"},
        {"four blanks", "{\r\n    \"a.b\": \"x\"\r\n}\r\n"},
        {"tab escape", "{\r\n  \"a.b\": \"x\\ty\"\r\n}\r\n"},
        {"unicode escape", "{\r\n  \"a.b\": \"\\u00e9\"\r\n}\r\n"},
        {"no blank after colon", "{\r\n  \"a.b\":\"x\"\r\n}\r\n"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        // Only the presence of a fault is checked, not which one. The LF document, for example,
        // collects three: no CR LF at the end, lone LFs and a missing frame.
        EXPECT_FALSE(read_catalog_layout(row.document).faults.empty());
    }
    auto const good = read_catalog_layout("{\r\n  \"a.b\": \"say \\\"hi\\\"\\nnow\",\r\n  \"a.c\": \"y\"\r\n}\r\n");
    EXPECT_TRUE(good.faults.empty());
    ASSERT_EQ(good.entries.size(), 2u);
    EXPECT_EQ(good.entries[0].value, "say \"hi\"\nnow");
}

} // namespace
} // namespace brinkel::localization
