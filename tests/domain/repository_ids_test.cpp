/*
 * Runs a table of texts through normalize_guid, which returns the GUID in lower case for the
 * dashed form and nothing for the malformed rows.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "domain/repository_ids.hpp"

namespace brinkel {
namespace {

TEST(NormalizeGuid, AcceptsOnlyTheDashedFormAndLowersIt)
{
    struct Row {
        char const* text;
        std::optional<std::string> expected;
    };
    // Nothing is trimmed or repaired, so a leading blank or braces refuse the text. The row with
    // its first dash one place early still has 36 characters, so length alone cannot decide.
    std::vector<Row> const rows{
        {"0A1B2C3D-4E5F-6A7B-8C9D-0E1F2A3B4C5D", "0a1b2c3d-4e5f-6a7b-8c9d-0e1f2a3b4c5d"},
        {"0a1b2c3d-4e5f-6a7b-8c9d-0e1f2a3b4c5d", "0a1b2c3d-4e5f-6a7b-8c9d-0e1f2a3b4c5d"},
        {" 0a1b2c3d-4e5f-6a7b-8c9d-0e1f2a3b4c5d", std::nullopt},
        {"{0a1b2c3d-4e5f-6a7b-8c9d-0e1f2a3b4c5d}", std::nullopt},
        {"0a1b2c3d4e5f6a7b8c9d0e1f2a3b4c5d", std::nullopt},
        {"0a1b2c3-d4e5f-6a7b-8c9d-0e1f2a3b4c5d", std::nullopt},
        {"0a1b2c3d-4e5f-6a7b-8c9d-0e1f2a3b4c5g", std::nullopt},
        {"0a1b2c3d-4e5f-6a7b-8c9d-0e1f2a3b4c5", std::nullopt},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(normalize_guid(row.text), row.expected);
    }
}

} // namespace
} // namespace brinkel
