/*
 * Pins down how the interface language is chosen in two steps. system_ui_language takes a locale
 * name from environment variables, and resolve_effective_locale turns a preference and an optional
 * locale name into "ko" or "en". The first two tests give the second step fixed names, the third
 * gives the first step a fake environment reader, and the last chains both.
 */
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "domain/effective_locale.hpp"
#include "infrastructure/localization/system_locale.hpp"

namespace brinkel::localization {
namespace {

TEST(EffectiveLocale, SystemPreferenceFollowsTheLanguagePartOfTheSystemLocale)
{
    struct Row {
        std::optional<std::string_view> system_locale;
        std::string_view expected;
    };
    // Only the part before "-" or "_" counts, whatever its case, and it must be exactly "ko". So
    // "kok-IN" and "kor" give "en", and so does "ko.UTF-8", because a dot does not end the
    // language part.
    Row const rows[] = {
        {"ko-KR", "ko"}, {"ko_KR", "ko"}, {"KO", "ko"},   {"ko", "ko"},       {"Ko-kr", "ko"},
        {"kok-IN", "en"}, {"en-US", "en"}, {"", "en"},    {std::nullopt, "en"}, {"k", "en"},
        {"kor", "en"},   {"-ko", "en"},   {"ja-JP", "en"}, {"ko.UTF-8", "en"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.system_locale.value_or("<none>"));
        EXPECT_EQ(resolve_effective_locale(LocalePreference::system, row.system_locale), row.expected);
    }
}

TEST(EffectiveLocale, AnExplicitPreferenceIgnoresTheSystem)
{
    for (auto const system_locale : {std::optional<std::string_view>("ko-KR"), std::optional<std::string_view>("en-US"),
                                     std::optional<std::string_view>()}) {
        SCOPED_TRACE(system_locale.value_or("<none>"));
        EXPECT_EQ(resolve_effective_locale(LocalePreference::en, system_locale), "en");
        EXPECT_EQ(resolve_effective_locale(LocalePreference::ko, system_locale), "ko");
    }
}

TEST(SystemUiLanguage, ReadsLanguageThenLcAllThenLcMessagesThenLang)
{
    using Environment = std::map<std::string, std::string>;
    struct Row {
        std::string_view name;
        Environment environment;
        std::optional<std::string> expected;
    };
    // The first variable that names a language wins, and the result loses its encoding and
    // modifier: "ko_KR.UTF-8" becomes "ko_KR". From a LANGUAGE list only the first item counts, so
    // ":en" is passed over whole and its "en" is not used. "C" and "POSIX" count as no language,
    // and the search goes on to the next variable.
    Row const rows[] = {
        {"nothing set", {}, std::nullopt},
        {"LANG only", {{"LANG", "ko_KR.UTF-8"}}, "ko_KR"},
        {"LANGUAGE list wins", {{"LANGUAGE", "ko:en_US"}, {"LC_ALL", "en_US.UTF-8"}}, "ko"},
        {"LC_ALL before LC_MESSAGES", {{"LC_ALL", "en_GB"}, {"LC_MESSAGES", "ko_KR"}, {"LANG", "ko_KR"}}, "en_GB"},
        {"LC_MESSAGES before LANG", {{"LC_MESSAGES", "ko_KR.UTF-8"}, {"LANG", "en_US.UTF-8"}}, "ko_KR"},
        {"empty LANGUAGE is skipped", {{"LANGUAGE", ""}, {"LANG", "ko_KR.UTF-8"}}, "ko_KR"},
        {"LANGUAGE list starting empty is skipped", {{"LANGUAGE", ":en"}, {"LANG", "ko_KR"}}, "ko_KR"},
        {"C names no language", {{"LC_ALL", "C"}, {"LANG", "ko_KR.UTF-8"}}, "ko_KR"},
        {"POSIX names no language", {{"LC_ALL", "POSIX"}}, std::nullopt},
        {"C.UTF-8 names no language", {{"LANG", "C.UTF-8"}}, std::nullopt},
        {"modifier dropped", {{"LANG", "ko_KR@euro"}}, "ko_KR"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        // Answers like std::getenv: null for an unset variable, an empty string for one set to
        // nothing. The pointer leads into the row's map, which outlives the call.
        auto const read = [&row](char const* name) -> char const* {
            auto const found = row.environment.find(name);
            return found == row.environment.end() ? nullptr : found->second.c_str();
        };
        EXPECT_EQ(system_ui_language(read), row.expected);
    }
}

TEST(SystemUiLanguage, FeedsTheEffectiveLocale)
{
    auto const korean_desktop = [](char const* name) -> char const* {
        return std::string_view(name) == "LANG" ? "ko_KR.UTF-8" : nullptr;
    };
    auto const language = system_ui_language(korean_desktop);
    ASSERT_TRUE(language.has_value());
    // "ko_KR.UTF-8" is first cut to "ko_KR", which the second step accepts as Korean.
    EXPECT_EQ(resolve_effective_locale(LocalePreference::system, *language), "ko");
}

} // namespace
} // namespace brinkel::localization
