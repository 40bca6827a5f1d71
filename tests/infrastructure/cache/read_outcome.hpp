#pragma once

#include <string>
#include <string_view>

namespace brinkel::cache::testing {

// "ok", or the failure's display text with its position.
template <auto Read>
std::string outcome(std::string_view text)
{
    auto result = Read(text);
    return result ? std::string("ok") : result.error().display();
}

struct OutcomeCase {
    char const* input;
    char const* expected;
};

} // namespace brinkel::cache::testing
