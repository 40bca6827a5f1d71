/*
 * Follows a text from its key to the words shown to the user. lookup_text tries the wanted
 * catalog, then English, then gives back the key; catalog_text does so with the process catalogs.
 * i18n_backend_text adds the choice of language from a preference and a system locale, and
 * fill_placeholder puts a value into the result. Several rows quote shipped wording, so changing
 * those catalog texts means changing the rows too.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "infrastructure/localization/backend_text.hpp"
#include "infrastructure/localization/catalogs.hpp"
#include "infrastructure/localization/text_lookup.hpp"

namespace brinkel::localization {
namespace {

TextCatalog catalog_of(std::string_view document)
{
    auto catalog = TextCatalog::parse(document);
    // ASSERT_TRUE cannot be used here, since it returns without a value and this function must
    // return a catalog.
    EXPECT_TRUE(catalog.has_value());
    return std::move(catalog).value();
}

TEST(TextLookup, FallsBackToEnglishThenToTheKey)
{
    auto const korean = catalog_of(R"({"both.key": "둘 다", "korean.only": "한국어만"})");
    auto const english = catalog_of(R"({"both.key": "Both", "english.only": "English only"})");
    struct Row {
        std::string_view key;
        std::string_view expected_korean;
        std::string_view expected_english;
    };
    // "korean.only" shows that the fallback runs one way: a Korean reader gets the Korean text,
    // but an English reader gets the key, because Korean is not consulted.
    Row const rows[] = {
        {"both.key", "둘 다", "Both"},
        {"english.only", "English only", "English only"},
        {"korean.only", "한국어만", "korean.only"},
        {"missing.key", "missing.key", "missing.key"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(lookup_text(korean, english, row.key), row.expected_korean);
        EXPECT_EQ(lookup_text(english, english, row.key), row.expected_english);
    }
}

TEST(TextLookup, UsesTheProcessCatalogsOfTheEffectiveLocale)
{
    EXPECT_EQ(catalog_text("ko", "common.message.retry"), "다시 시도");
    EXPECT_EQ(catalog_text("en", "common.message.retry"), "Retry");
    EXPECT_EQ(catalog_text("ko", "no.such.key"), "no.such.key");
}

TEST(FillPlaceholder, ReplacesEveryOccurrenceOfTheOneName)
{
    struct Row {
        std::string_view text;
        std::string_view name;
        std::string_view value;
        std::string_view expected;
    };
    // Inserted values are not scanned again, so "{name}!" filled with "{name}{name}" ends as
    // "{name}{name}!" and does not grow forever. Other names and an unclosed brace stay as they
    // are, and an empty value simply removes the placeholder.
    Row const rows[] = {
        {"미승인 PR {count}건", "count", "3", "미승인 PR 3건"},
        {"Build failed · {name}", "name", "CI {main}", "Build failed · CI {main}"},
        {"{name} and {name}", "name", "x", "x and x"},
        {"{name} stays {count}", "count", "", "{name} stays "},
        {"no placeholder", "name", "x", "no placeholder"},
        {"{name", "name", "x", "{name"},
        {"{name}!", "name", "{name}{name}", "{name}{name}!"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(fill_placeholder(row.text, row.name, row.value), row.expected);
    }
}

TEST(BackendText, KeysNameCatalogEntriesInTheirDeclaredOrder)
{
    std::string_view const expected[] = {
        "tray.open",           "tray.quit",           "tray.empty",
        "tray.reviews",        "notification.started", "notification.failed",
        "notification.succeeded", "notification.partial", "notification.completed",
        "notification.canceled",
    };
    // Fatal, because the loop uses one index for both lists.
    ASSERT_EQ(std::size(expected), all_backend_text_keys.size());
    for (std::size_t i = 0; i < all_backend_text_keys.size(); ++i) {
        SCOPED_TRACE(expected[i]);
        // Each enumerator's number must equal its place in the list, so a new key has to go into
        // the same place in the enum, the list and the expected names.
        EXPECT_EQ(static_cast<std::size_t>(all_backend_text_keys[i]), i);
        EXPECT_EQ(backend_text_catalog_key(all_backend_text_keys[i]), expected[i]);
        EXPECT_TRUE(english_catalog().find(expected[i]).has_value());
        EXPECT_TRUE(korean_catalog().find(expected[i]).has_value());
    }
}

TEST(BackendText, AnswersInTheEffectiveLanguage)
{
    struct Row {
        LocalePreference preference;
        std::optional<std::string_view> system_locale;
        BackendTextKey key;
        std::string_view expected;
    };
    // The texts come back with their placeholders unfilled. "kok-IN" under the system preference
    // gives English, while an explicit preference overrides the system locale in both directions.
    Row const rows[] = {
        {LocalePreference::system, "ko-KR", BackendTextKey::tray_reviews, "미승인 PR {count}건"},
        {LocalePreference::system, "en-US", BackendTextKey::tray_reviews, "Pending reviews: {count}"},
        {LocalePreference::system, std::nullopt, BackendTextKey::tray_open, "Open main window"},
        {LocalePreference::en, "ko-KR", BackendTextKey::tray_quit, "Quit"},
        {LocalePreference::ko, "en-US", BackendTextKey::tray_empty, "대기 중인 리뷰 없음"},
        {LocalePreference::ko, std::nullopt, BackendTextKey::notification_partial, "빌드 부분 성공 · {name}"},
        {LocalePreference::system, "kok-IN", BackendTextKey::notification_canceled, "Build canceled · {name}"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(backend_text_catalog_key(row.key));
        SCOPED_TRACE(row.system_locale.value_or("<none>"));
        EXPECT_EQ(i18n_backend_text(row.preference, row.key, row.system_locale), row.expected);
    }
    // The system locale can be left out, and an explicit preference does not need it. The {count}
    // in the Korean text then becomes 3.
    EXPECT_EQ(fill_placeholder(i18n_backend_text(LocalePreference::ko, BackendTextKey::tray_reviews), "count", "3"),
              "미승인 PR 3건");
}

} // namespace
} // namespace brinkel::localization
