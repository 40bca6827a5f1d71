/*
 * Covers turning a JSON document into a TextCatalog and the catalogs shared by the whole process.
 * TextCatalog::parse reports a bad document as an error value, while validated_catalog ends the
 * process with the given message. The last test compares addresses to show that threads and
 * catalog_for get the same instance.
 */
#include <gtest/gtest.h>

#include <string_view>
#include <thread>
#include <vector>

#include "infrastructure/localization/catalogs.hpp"
#include "infrastructure/localization/text_catalog.hpp"

namespace brinkel::localization {
namespace {

TEST(TextCatalog, ParsesAnObjectOfStrings)
{
    // The keys are given out of order to show the sorting, and the whitespace after the closing
    // brace must be accepted.
    auto const catalog = TextCatalog::parse("{\"b.key\": \"B\", \"a.key\": \"line\\nbreak \\\"quoted\\\"\"}\r\n \t");
    ASSERT_TRUE(catalog.has_value());
    EXPECT_EQ(catalog->size(), 2u);
    EXPECT_EQ(catalog->find("a.key"), "line\nbreak \"quoted\"");
    EXPECT_EQ(catalog->find("b.key"), "B");
    EXPECT_EQ(catalog->find("c.key"), std::nullopt);
    // Ordered by the bytes of the key.
    EXPECT_EQ(catalog->entries().begin()->first, "a.key");
}

TEST(TextCatalog, RefusesDocumentsThatAreNotAnObjectOfStrings)
{
    struct Row {
        std::string_view name;
        std::string_view document;
    };
    // One value that is not a string refuses the whole document, and so does anything but
    // whitespace after the closing brace.
    Row const rows[] = {
        {"empty", ""},
        {"array", "[\"a\"]"},
        {"number value", "{\"a.b\": 1}"},
        {"null value", "{\"a.b\": null}"},
        {"nested object", "{\"a.b\": {\"c\": \"d\"}}"},
        {"text after the brace", "{\"a.b\": \"x\"} trailing"},
        {"second object", "{\"a.b\": \"x\"}{}"},
        {"unterminated", "{\"a.b\": \"x\""},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto const catalog = TextCatalog::parse(row.document);
        ASSERT_FALSE(catalog.has_value());
        EXPECT_EQ(catalog.error().kind(), AppErrorKind::mapping_failed);
    }
}

TEST(TextCatalogDeathTest, AnInvalidShippedDocumentStopsTheProcessWithItsMessage)
{
    // The statement runs in a child process, so the test itself survives; the second argument is
    // matched against what the child writes to stderr.
    EXPECT_DEATH(validated_catalog("{\"a.b\": 1}", "validated Korean catalog"), "validated Korean catalog");
}

TEST(TextCatalog, ConcurrentFirstUsersShareOneParsedCatalog)
{
    std::vector<TextCatalog const*> seen(8, nullptr);
    std::vector<std::thread> threads;
    // Each thread writes only its own slot of a vector that does not grow, so no lock is needed;
    // the joins come before the slots are read.
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &korean_catalog(); });
    for (auto& thread : threads)
        thread.join();
    for (auto const* catalog : seen)
        EXPECT_EQ(catalog, &korean_catalog());
    EXPECT_EQ(&catalog_for("ko"), &korean_catalog());
    EXPECT_EQ(&catalog_for("en"), &english_catalog());
}

} // namespace
} // namespace brinkel::localization
