/*
 * Checks how comment presets are turned into DTOs and JSON, for single entries and for whole
 * lists. A helper builds the list with custom presets first and built-ins after them; the tests
 * then map it and look at ids, order or the full text. The built-in table is used directly, so
 * editing or reordering it changes the expected results.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "application/commands/payloads/comment_preset_mappings.hpp"
#include "support/json/writer.hpp"

namespace brinkel::commands {
namespace {

CommentPresetList list_with_custom(std::vector<CommentPreset> custom)
{
    CommentPresetList list;
    // This assignment replaces the whole vector, so it has to come before the built-ins are
    // appended.
    list.presets = collect_custom_comment_presets(std::move(custom));
    for (auto const& preset : built_in_comment_presets)
        list.presets.push_back(comment_preset_entry_from_built_in(preset));
    list.persisted = true;
    list.can_customize = true;
    return list;
}

TEST(CommentPresetPayloads, BuiltInNit)
{
    // Picks the entry by position: index 1 must remain the nit preset.
    EXPECT_EQ(json::write_json(comment_preset_dto_from_built_in(built_in_comment_presets[1])),
              R"({"id":"builtin:nit","alias":"/nit","name":"Nit","body":"Nit: ","builtIn":true})");
}

TEST(CommentPresetPayloads, CustomPresetsInStoredOrderThenTheBuiltIns)
{
    // Stored as b then a, so sorting by id would be noticed. The stored id "b" yields both the id
    // "custom:b" and the alias "/b".
    auto const dto = comment_preset_list_dto_from_list(
        list_with_custom({{"b", "B name", "B body"}, {"a", "A name", "A body"}}));
    std::vector<std::string> ids;
    for (auto const& preset : dto.presets)
        ids.push_back(preset.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"custom:b", "custom:a", "builtin:lgtm", "builtin:nit", "builtin:question",
                                             "builtin:suggestion"}));
    EXPECT_EQ(json::write_json(dto.presets[0]), R"({"id":"custom:b","alias":"/b","name":"B name","body":"B body","builtIn":false})");
}

TEST(CommentPresetPayloads, ListOfBuiltInsOnlyIsWrittenKeyForKey)
{
    auto list = list_with_custom({});
    list.persisted = false;
    list.can_customize = false;
    EXPECT_EQ(json::write_json(comment_preset_list_dto_from_list(list)),
              R"({"presets":[)"
              R"({"id":"builtin:lgtm","alias":"/lgtm","name":"LGTM","body":"LGTM )" "\xF0\x9F\x91\x8D" R"(","builtIn":true},)"
              R"({"id":"builtin:nit","alias":"/nit","name":"Nit","body":"Nit: ","builtIn":true},)"
              R"({"id":"builtin:question","alias":"/question","name":"질문","body":"질문: ","builtIn":true},)"
              R"({"id":"builtin:suggestion","alias":"/suggestion","name":"제안","body":"제안: ","builtIn":true}],)"
              R"("persisted":false,"canCustomize":false,"maxCustomPresets":20})");
}

} // namespace
} // namespace brinkel::commands
