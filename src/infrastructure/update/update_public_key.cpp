#include "infrastructure/update/update_public_key.hpp"

#ifdef BRINKEL_TEST_HOOKS
#include "infrastructure/update/update_test_key.hpp"
#endif

namespace brinkel::update {

std::string_view update_public_key()
{
#ifdef BRINKEL_TEST_HOOKS
    return update_test_public_key;
#else
    // No release signing key has been issued yet: until its public half is written here, a
    // release build answers that updates are not configured rather than trust any key.
    return {};
#endif
}

} // namespace brinkel::update
