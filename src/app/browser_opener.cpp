/*
 * Picks the opener once, when make_browser_opener runs: the environment is read there and not on
 * each open, and the module behind the default opener loads only at the first open_url.
 */
#include "app/browser_opener.hpp"

#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>

#include "app/lazy_service.hpp"
#include "app/module_api/services_module.hpp"

namespace brinkel {

namespace {

#ifdef BRINKEL_TEST_HOOKS
class LoggingUrlOpener final : public auth::UrlOpener {
public:
    explicit LoggingUrlOpener(std::string path) : path_(std::move(path)) { }

    Status open_url(std::string_view url) override
    {
        // Held through open and write, so lines from concurrent calls on this object do not mix.
        std::lock_guard lock(mutex_);
        std::ofstream log(path_, std::ios::app);
        log << url << '\n';
        if (!log)
            return std::unexpected(AppError::internal("the opener log could not be written"));
        return {};
    }

private:
    std::mutex mutex_;
    std::string path_;
};
#endif

} // namespace

std::shared_ptr<auth::UrlOpener> make_browser_opener()
{
#ifdef BRINKEL_TEST_HOOKS
    // A variable that is set but empty counts as unset.
    if (char const* const log = std::getenv("BRINKEL_TEST_OPENER_LOG"); log != nullptr && *log != '\0')
        return std::make_shared<LoggingUrlOpener>(log);
#endif
    return lazy_module_service(&ServicesModuleTable::make_url_opener);
}

} // namespace brinkel
