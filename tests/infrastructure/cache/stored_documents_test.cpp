/*
 * Checks three small stored documents, each with its own schema version and update time: comment
 * presets, repository pins and review progress. Each is written, compared with exact text and read
 * back, then given JSON that should be refused. They differ in how strict they are: presets and
 * pins reject a key they do not declare, while review progress skips it. All three read the schema
 * version as a plain number, so deciding whether a version is supported is left to the caller.
 */
#include <gtest/gtest.h>

#include "infrastructure/cache/comment_preset_document.hpp"
#include "infrastructure/cache/repository_pins_document.hpp"
#include "infrastructure/cache/review_progress_document.hpp"
#include "tests/infrastructure/cache/read_outcome.hpp"

namespace brinkel::cache::testing {
namespace {

TEST(CommentPresetDocument, WriterAndReaderAgree)
{
    // `schema_version` is not set here, yet the text starts with 1, which is the record's default.
    CommentPresetRecord const document{
        .presets = {{"lgtm", "Looks good", "Looks good to me!"}, {"nit", "Nit", "nit: \u2026"}},
        .updated_at = "2024-03-01T10:00:00.123+00:00",
    };
    auto text = serialize_comment_preset_record(document);
    EXPECT_EQ(text, "{\"schemaVersion\":1,\"presets\":[{\"alias\":\"lgtm\",\"name\":\"Looks good\",\"body\":\"Looks good to me!\"},"
                    "{\"alias\":\"nit\",\"name\":\"Nit\",\"body\":\"nit: \u2026\"}],\"updatedAt\":\"2024-03-01T10:00:00.123+00:00\"}");
    auto back = read_comment_preset_record(text);
    ASSERT_TRUE(back) << back.error().display();
    EXPECT_EQ(*back, document);
}

TEST(CommentPresetDocument, RefusesKeysItDoesNotDeclare)
{
    // The ban on unknown keys holds at both levels: `version` in the document and `id` inside a
    // preset. Such a key is reported where its name ends, column 57 for `version`, before its
    // value is read. The version must fit 8 bits, so 256 fails. The last row shows that a short
    // inner array is reported with the preset's three fields, not the document's.
    OutcomeCase const cases[] = {
        {R"({"schemaVersion":1,"presets":[],"updatedAt":"x","version":2})",
         "unknown field `version`, expected one of `schemaVersion`, `presets`, `updatedAt` at line 1 column 57"},
        {R"({"schemaVersion":1,"presets":[{"alias":"a","name":"n","body":"b","id":"x"}],"updatedAt":"x"})",
         "unknown field `id`, expected one of `alias`, `name`, `body` at line 1 column 69"},
        {R"({"schemaVersion":1,"presets":[{"alias":"a","name":"n"}],"updatedAt":"x"})", "missing field `body` at line 1 column 54"},
        {R"({"schemaVersion":256,"presets":[],"updatedAt":"x"})", "invalid value: integer `256`, expected u8 at line 1 column 20"},
        {R"(["x"])", "invalid type: string \"x\", expected u8 at line 1 column 4"},
        {R"([1,[]])", "invalid length 2, expected struct CommentPresetRecord with 3 elements at line 1 column 6"},
        {R"([1,[["a","n"]],"x"])", "invalid length 2, expected struct CommentPreset with 3 elements at line 1 column 13"},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.input);
        EXPECT_EQ(outcome<&read_comment_preset_record>(row.input), row.expected);
    }
    // Version 0 is accepted: the reader checks the range of the number, not its meaning. The
    // document and its preset both use the positional form.
    auto array = read_comment_preset_record(R"([0,[["a","n","b"]],"x"])");
    ASSERT_TRUE(array) << array.error().display();
    EXPECT_EQ(array->schema_version, 0);
    EXPECT_EQ(array->presets.at(0).body, "b");
}

TEST(RepositoryPinsDocument, WriterAndReaderAgree)
{
    // As with the presets, the version is left at its default and appears as 1 in the text.
    repository_pins::Record const document{.repository_ids = {"a1", "b2"}, .updated_at = "2024-03-01T10:00:00+00:00"};
    auto text = repository_pins::serialize_record(document);
    EXPECT_EQ(text, R"({"schemaVersion":1,"repositoryIds":["a1","b2"],"updatedAt":"2024-03-01T10:00:00+00:00"})");
    auto back = repository_pins::read_record(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, document);

    // Version 2 reads without complaint, while 256 is out of range. An id must be a string; the
    // number 7 is not converted, and its error points at the element itself, column 37.
    // `repositoryIds` has to be present even when there are no pins, since an absent list is not
    // read as an empty one.
    OutcomeCase const cases[] = {
        {R"({"schemaVersion":2,"repositoryIds":[],"updatedAt":"x"})", "ok"},
        {R"({"schemaVersion":256,"repositoryIds":[],"updatedAt":"x"})", "invalid value: integer `256`, expected u8 at line 1 column 20"},
        {R"({"schemaVersion":1,"repositoryIds":[],"updatedAt":"x","pinned":[]})",
         "unknown field `pinned`, expected one of `schemaVersion`, `repositoryIds`, `updatedAt` at line 1 column 62"},
        {R"({"schemaVersion":1,"repositoryIds":[7],"updatedAt":"x"})", "invalid type: integer `7`, expected a string at line 1 column 37"},
        {R"({"schemaVersion":1,"updatedAt":"x"})", "missing field `repositoryIds` at line 1 column 35"},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.input);
        EXPECT_EQ(outcome<&repository_pins::read_record>(row.input), row.expected);
    }
}

TEST(ReviewProgressDocument, WriterAndReaderAgree)
{
    // The second path contains quotes and a space, so the round trip also covers escaping.
    ReviewProgressRecord const document{
        .iteration_id = 4, .viewed_paths = {"/a.cpp", "/dir/b \"q\".md"}, .updated_at = "2024-03-01T10:00:00+00:00"};
    auto text = serialize_review_progress_record(document);
    EXPECT_EQ(text, R"({"schemaVersion":1,"iterationId":4,"viewedPaths":["/a.cpp","/dir/b \"q\".md"],"updatedAt":"2024-03-01T10:00:00+00:00"})");
    auto back = read_review_progress_record(text);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, document);

    // Unlike the two documents above, an extra key such as `note` is skipped, however deeply its
    // value is nested. The iteration id is unsigned, so -4 is an invalid value rather than a wrong
    // type. A missing `updatedAt` is an error in the object form and in the array form, where
    // three elements are too few for four fields.
    OutcomeCase const cases[] = {
        {R"({"schemaVersion":1,"iterationId":4,"viewedPaths":[],"updatedAt":"x","note":{"deep":[1,[2]]}})", "ok"},
        {R"([1,4,[],"x"])", "ok"},
        {R"({"schemaVersion":1,"iterationId":-4,"viewedPaths":[],"updatedAt":"x"})",
         "invalid value: integer `-4`, expected u32 at line 1 column 35"},
        {R"({"schemaVersion":1,"iterationId":4,"viewedPaths":[]})", "missing field `updatedAt` at line 1 column 52"},
        {R"([1,4,[]])", "invalid length 3, expected struct ReviewProgressRecord with 4 elements at line 1 column 8"},
    };
    for (auto const& row : cases) {
        SCOPED_TRACE(row.input);
        EXPECT_EQ(outcome<&read_review_progress_record>(row.input), row.expected);
    }
}

} // namespace
} // namespace brinkel::cache::testing
