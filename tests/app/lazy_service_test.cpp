/*
 * Checks services that are made on first use, the loading of the modules behind them, and the test
 * a module's table must pass. A lazy service runs its maker on the first call and keeps the
 * outcome, be it a service or an error, for the calls after it. Counters in the makers show how
 * often they ran, and a module that does not exist shows where a loading failure appears.
 */
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "app/lazy_service.hpp"
#include "app/program_modules.hpp"
#include "tests/support/doubles/in_memory_secret_store.hpp"

namespace brinkel {
namespace {

TEST(LazyService, MakesTheServiceOnItsFirstUseAndOnlyOnce)
{
    auto store = std::make_shared<InMemorySecretStore>();
    int made = 0;
    // The maker counts its runs in a local variable by reference and hands out a store the test
    // also holds, so the test can look behind the lazy service.
    LazyService<SecretStore> lazy([&]() -> Result<std::shared_ptr<SecretStore>> {
        ++made;
        return store;
    });
    // Building the lazy service alone must not run the maker.
    EXPECT_EQ(made, 0);

    ASSERT_TRUE(lazy.set_secret("token", "abc").has_value());
    auto read = lazy.get_secret("token");
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, std::optional<std::string>("abc"));
    ASSERT_TRUE(lazy.delete_secret("token").has_value());
    // Looks at the real store directly: the deletion reached it and did not stop in the wrapper.
    EXPECT_EQ(store->size(), 0u);
    EXPECT_EQ(made, 1);

    // The real store's own failures come through as they are.
    store->set_failure(AppError::internal("keyring locked"));
    EXPECT_EQ(lazy.get_secret("token").error(), AppError::internal("keyring locked"));
}

TEST(LazyService, AFailedMakingIsTheAnswerOfEveryLaterCall)
{
    int made = 0;
    LazyService<SecretStore> lazy([&]() -> Result<std::shared_ptr<SecretStore>> {
        ++made;
        return std::unexpected(AppError::internal("no keyring"));
    });
    // Three different methods give the same error from a single run of the maker: a failure is
    // remembered, not tried again.
    EXPECT_EQ(lazy.get_secret("a").error(), AppError::internal("no keyring"));
    EXPECT_EQ(lazy.set_secret("a", "b").error(), AppError::internal("no keyring"));
    EXPECT_EQ(lazy.delete_secret("a").error(), AppError::internal("no keyring"));
    EXPECT_EQ(made, 1);
}

// A table of a module that is not beside the test program.
struct AbsentModuleTable {
    // The file to load, the name used in messages, and the version that the table's header has to
    // carry.
    static constexpr ModuleIdentity identity{"brinkel_absent_test_module.so", "absent", 1};

    ModuleTableHeader header;
    Result<std::shared_ptr<auth::UrlOpener>> (*make_url_opener)();
};

TEST(LazyService, AModuleThatCannotBeLoadedFailsTheServiceNotItsCreation)
{
    // The member pointer selects which function of the table makes the service. The result is not
    // null even though the file does not exist; the failure waits for the first open_url call.
    auto opener = lazy_module_service(&AbsentModuleTable::make_url_opener);
    ASSERT_NE(opener, nullptr);
    auto opened = opener->open_url("https://example.test/");
    ASSERT_FALSE(opened.has_value());
    EXPECT_EQ(opened.error().kind(), AppErrorKind::internal);
    EXPECT_TRUE(opened.error().text().starts_with("the absent module could not be loaded: ")) << opened.error().text();
    EXPECT_NE(opened.error().text().find("brinkel_absent_test_module.so"), std::string_view::npos);

    auto const path = program_module_path(AbsentModuleTable::identity.file_name);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(program_module_missing(AbsentModuleTable::identity),
              "the absent module could not be loaded: " + path->string() + " is missing");
}

// Only its address matters: the header check wants a non-null function here.
void install_nothing(std::function<void(DiagEvent const&)>) { }

TEST(ModuleTable, OnlyATableOfThisBuildIsTaken)
{
    struct Row {
        char const* name;
        ModuleTableHeader header;
        bool taken;
    };
    // The size must be exactly 48, so a larger table is refused like a smaller one. The version
    // must equal 2 and the diagnostics function must be present.
    Row const rows[] = {
        {"this build", {48, 2, &install_nothing}, true},
        {"smaller", {40, 2, &install_nothing}, false},
        {"larger", {56, 2, &install_nothing}, false},
        {"older", {48, 1, &install_nothing}, false},
        {"no diagnostics", {48, 2, nullptr}, false},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        auto checked = check_module_table(row.header, 48, ModuleIdentity{"brinkel_services.so", "services", 2});
        EXPECT_EQ(checked.has_value(), row.taken);
        if (!row.taken) {
            // The three kinds of mismatch share one message, which names the module but not the
            // reason.
            EXPECT_EQ(checked.error(), AppError::internal("the services module does not match the program"));
        }
    }
}

} // namespace
} // namespace brinkel
