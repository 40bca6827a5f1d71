#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "infrastructure/cache/json_preferences_store.hpp"
#include "infrastructure/cache/prefs_file.hpp"
#include "tests/infrastructure/cache_store/cache_test_support.hpp"

namespace brinkel::cache {
namespace {

std::string read_file(std::filesystem::path const& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::vector<std::string> names_in(std::filesystem::path const& dir)
{
    std::vector<std::string> names;
    for (auto const& item : std::filesystem::directory_iterator(dir))
        names.push_back(item.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class PreferencesTest : public ::testing::Test {
protected:
    testing::TempDir temp;
    std::filesystem::path data_dir = temp.path() / "brinkel";
};

TEST_F(PreferencesTest, NoFileGivesDefaultsAndCreatesNothing)
{
    auto store = JsonPreferencesStore::load(data_dir);
    EXPECT_EQ(store->prefs(), Prefs{});
    EXPECT_TRUE(store->cache_enabled());
    EXPECT_EQ(store->personalization().editor_font_size_px, 12);
    EXPECT_FALSE(std::filesystem::exists(data_dir));
}

TEST_F(PreferencesTest, ASetterSavesTheWholeRecordPrivately)
{
    auto store = JsonPreferencesStore::load(data_dir);
    ASSERT_TRUE(store->set_cache_enabled(false));
    ASSERT_TRUE(store->set_poll_interval_secs(45));
    EXPECT_FALSE(store->cache_enabled());

    auto const path = data_dir / "settings.json";
    EXPECT_EQ(read_file(path), serialize_prefs(store->prefs()));
    struct stat info{};
    ASSERT_EQ(::stat(data_dir.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(names_in(data_dir), std::vector<std::string>{"settings.json"});

    auto reloaded = JsonPreferencesStore::load(data_dir);
    EXPECT_EQ(reloaded->prefs(), store->prefs());
    EXPECT_EQ(reloaded->poll_interval_secs(), 45u);
}

TEST_F(PreferencesTest, UnreadableFilesGiveTheDefaultsAndStayUntilASave)
{
    std::filesystem::create_directories(data_dir);
    struct Row {
        char const* name;
        std::string content;
    };
    std::vector<Row> const rows = {
        {"not json", "{"},
        {"not UTF-8", "{\"cache_enabled\":false,\"watch_targets\":[],\"x\":\"\xff\"}"},
        {"without cache_enabled", "{\"watch_targets\":[]}"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        std::ofstream(data_dir / "settings.json", std::ios::binary) << row.content;
        auto store = JsonPreferencesStore::load(data_dir);
        EXPECT_EQ(store->prefs(), Prefs{});
        EXPECT_EQ(read_file(data_dir / "settings.json"), row.content);
    }
    std::ofstream(data_dir / "settings.json") << R"({"cache_enabled":false,"watch_targets":[]})";
    EXPECT_FALSE(JsonPreferencesStore::load(data_dir)->cache_enabled());
}

TEST_F(PreferencesTest, TheFirstSaveMovesAnUnreadableFileAsideReplacingAnOlderOne)
{
    std::filesystem::create_directories(data_dir);
    auto const path = data_dir / "settings.json";
    auto const aside = data_dir / "settings.json.unreadable";
    std::ofstream(aside, std::ios::binary) << "older";
    std::string const damaged = "{\"cache_enabled\":tru";
    std::ofstream(path, std::ios::binary) << damaged;

    auto store = JsonPreferencesStore::load(data_dir);
    ASSERT_TRUE(store->set_poll_interval_secs(30));
    EXPECT_EQ(read_file(aside), damaged);
    EXPECT_EQ(read_file(path), serialize_prefs(store->prefs()));
    EXPECT_EQ(names_in(data_dir), (std::vector<std::string>{"settings.json", "settings.json.unreadable"}));

    // Readable now: later saves leave the set-aside copy alone.
    ASSERT_TRUE(store->set_cache_enabled(false));
    EXPECT_EQ(read_file(aside), damaged);
}

TEST_F(PreferencesTest, ADirectoryInPlaceOfTheFileGivesTheDefaultsAndIsMovedAsideAtTheFirstSave)
{
    auto const path = data_dir / "settings.json";
    std::filesystem::create_directories(path);
    std::ofstream(path / "inside") << "kept";

    auto store = JsonPreferencesStore::load(data_dir);
    EXPECT_EQ(store->prefs(), Prefs{});
    ASSERT_TRUE(store->set_poll_interval_secs(45));
    EXPECT_EQ(read_file(path), serialize_prefs(store->prefs()));
    EXPECT_EQ(read_file(data_dir / "settings.json.unreadable" / "inside"), "kept");
}

TEST_F(PreferencesTest, TemporaryFilesOfACutOffSaveAreSweptAtStart)
{
    std::filesystem::create_directories(data_dir);
    std::ofstream(data_dir / ".tmpAb12Cd") << "a cut-off copy";
    std::ofstream(data_dir / ".tmpZZZZZ9") << "another";
    // Not ours: other names, and a directory that happens to match.
    std::ofstream(data_dir / ".tmpshort") << "x";
    std::ofstream(data_dir / "notes.tmpAb12Cd") << "x";
    std::filesystem::create_directories(data_dir / ".tmpDirect");

    (void)JsonPreferencesStore::load(data_dir);
    EXPECT_EQ(names_in(data_dir), (std::vector<std::string>{".tmpDirect", ".tmpshort", "notes.tmpAb12Cd"}));
}

TEST_F(PreferencesTest, AReadableFileIsNeverMovedAside)
{
    std::filesystem::create_directories(data_dir);
    std::ofstream(data_dir / "settings.json") << R"({"cache_enabled":true,"watch_targets":[]})";
    auto store = JsonPreferencesStore::load(data_dir);
    ASSERT_TRUE(store->set_cache_enabled(false));
    EXPECT_EQ(names_in(data_dir), std::vector<std::string>{"settings.json"});
}

TEST_F(PreferencesTest, FontSizeOutsideTheListIsRefusedFirst)
{
    auto store = JsonPreferencesStore::load(data_dir);
    for (std::uint8_t size : {0, 15, 17}) {
        SCOPED_TRACE(size);
        StoredPersonalization personalization;
        personalization.editor_font_size_px = size;
        auto refused = store->set_personalization(personalization);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error(), AppError::ado_bad_request("personalization.fontSize"));
    }
    EXPECT_FALSE(std::filesystem::exists(data_dir));
    StoredPersonalization large;
    large.editor_font_size_px = 16;
    large.theme = ThemePreference::dark;
    ASSERT_TRUE(store->set_personalization(large));
    EXPECT_EQ(JsonPreferencesStore::load(data_dir)->personalization(), large);
}

TEST_F(PreferencesTest, AFailedSaveChangesNeitherMemoryNorFile)
{
    auto store = JsonPreferencesStore::load(data_dir);
    ASSERT_TRUE(store->set_poll_interval_secs(10));

    // A directory where the file belongs, which cannot be moved aside over an older file:
    // the rename fails, whoever we are.
    std::filesystem::remove(data_dir / "settings.json");
    std::filesystem::create_directories(data_dir / "settings.json" / "inner");
    std::ofstream(data_dir / "settings.json.unreadable") << "older";
    auto failed = store->set_cache_enabled(false);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind(), AppErrorKind::internal);
    EXPECT_TRUE(std::string(failed.error().text()).starts_with("설정 저장 실패: ")) << failed.error().text();
    EXPECT_TRUE(store->cache_enabled());
    EXPECT_EQ(names_in(data_dir), (std::vector<std::string>{"settings.json", "settings.json.unreadable"}));
}

TEST_F(PreferencesTest, ADataDirectoryThatCannotBeMadeFailsTheSave)
{
    std::filesystem::create_directories(temp.path());
    std::ofstream(data_dir) << "a file, not a directory";
    auto store = JsonPreferencesStore::load(data_dir);
    auto failed = store->set_cache_enabled(false);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind(), AppErrorKind::internal);
    EXPECT_TRUE(std::string(failed.error().text()).starts_with("설정 디렉터리 생성 실패: ")) << failed.error().text();
    EXPECT_TRUE(store->cache_enabled());
}

TEST_F(PreferencesTest, ConcurrentSettersBothLand)
{
    auto store = JsonPreferencesStore::load(data_dir);
    std::thread first([&] { EXPECT_TRUE(store->set_cache_enabled(false)); });
    std::thread second([&] { EXPECT_TRUE(store->set_watch_targets({{7, "main", true, false}})); });
    first.join();
    second.join();
    auto reloaded = JsonPreferencesStore::load(data_dir);
    EXPECT_FALSE(reloaded->cache_enabled());
    EXPECT_EQ(reloaded->watch_targets(), (std::vector<WatchTargetPref>{{7, "main", true, false}}));
}

TEST_F(PreferencesTest, SystemLocaleFromTheEnvironmentInOrder)
{
    struct Row {
        char const* name;
        std::map<std::string, std::string> environment;
        std::optional<std::string> expected;
    };
    std::vector<Row> const rows = {
        {"nothing set", {}, std::nullopt},
        {"LANG only", {{"LANG", "ko_KR.UTF-8"}}, "ko_KR"},
        {"LC_ALL before LANG", {{"LC_ALL", "en_US.UTF-8"}, {"LANG", "ko_KR.UTF-8"}}, "en_US"},
        {"LANGUAGE list first", {{"LANGUAGE", "ko:en"}, {"LC_ALL", "en_US"}}, "ko"},
        {"C names no language", {{"LC_ALL", "C"}, {"LC_MESSAGES", "de_DE@euro"}}, "de_DE"},
        {"empty LANGUAGE is skipped", {{"LANGUAGE", ""}, {"LANG", "fr_FR"}}, "fr_FR"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto const environment = row.environment;
        auto store = JsonPreferencesStore::load(data_dir, [environment](char const* name) -> char const* {
            auto const found = environment.find(name);
            return found == environment.end() ? nullptr : found->second.c_str();
        });
        EXPECT_EQ(store->system_locale(), row.expected);
    }
}

} // namespace
} // namespace brinkel::cache
