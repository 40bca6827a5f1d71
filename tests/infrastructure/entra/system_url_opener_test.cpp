#include <memory>

#include <gtest/gtest.h>

#include "infrastructure/auth/entra_pkce/system_url_opener.hpp"
#include "tests/support/doubles/capturing_sink.hpp"

namespace brinkel::auth {
namespace {

// Only addresses that are refused before the desktop is asked: nothing is started.
TEST(SystemUrlOpener, RefusesEverySchemeButTheWebs)
{
    auto const sink = std::make_shared<CapturingSink>();
    ScopedDiagSink const installed(sink);
    SystemUrlOpener opener;
    std::string_view const rows[] = {
        "file:///etc/passwd", "javascript:alert(1)", "ftp://example.test/", "ms-settings:", "", "https:",
        std::string_view("https://a\0b", 11),
    };
    for (auto const url : rows) {
        SCOPED_TRACE(url);
        sink->clear();
        auto const opened = opener.open_url(url);
        ASSERT_FALSE(opened);
        EXPECT_EQ(opened.error().kind(), AppErrorKind::auth_browser_open_failed);
        auto const warnings = sink->events_with_message("기본 브라우저 실행 실패");
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings.front().level, DiagLevel::warn);
        EXPECT_TRUE(warnings.front().fields.empty());
    }
}

} // namespace
} // namespace brinkel::auth
