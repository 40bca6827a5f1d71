/*
 * Gives the version the program goes by, which a build with BRINKEL_TEST_HOOKS can take from the
 * environment.
 */
#include "application/usecase/product_identity.hpp"

#ifdef BRINKEL_TEST_HOOKS
#include <cstdlib>
#include <string>
#endif

namespace brinkel {

std::string_view running_version()
{
#ifdef BRINKEL_TEST_HOOKS
    // Static, so the returned view stays valid; the environment is read only once.
    static std::string const chosen = [] {
        char const* const text = std::getenv("BRINKEL_TEST_VERSION");
        return std::string(text != nullptr ? text : "");
    }();
    if (!chosen.empty())
        return chosen;
#endif
    return product_version;
}

} // namespace brinkel
