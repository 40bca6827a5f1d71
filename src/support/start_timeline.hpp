#pragma once

#include <string_view>

#ifdef BRINKEL_TEST_HOOKS
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#endif

namespace brinkel {

// A test build given BRINKEL_TEST_TIMELINE appends "<epoch seconds> <step>" to that file at the
// steps of a start, for the start benchmark's timeline; any other build does nothing. Only the
// sources listed with brinkel_test_hook_sources include this.
inline void mark_start_step([[maybe_unused]] std::string_view step)
{
#ifdef BRINKEL_TEST_HOOKS
    static char const* const path = std::getenv("BRINKEL_TEST_TIMELINE");
    if (path == nullptr || *path == '\0')
        return;
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%lld.%03ld %.*s\n", static_cast<long long>(now.tv_sec), now.tv_nsec / 1'000'000,
                     static_cast<int>(step.size()), step.data());
        std::fclose(file);
    }
#endif
}

} // namespace brinkel
