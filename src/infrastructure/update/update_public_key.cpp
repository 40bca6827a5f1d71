/*
 * Selects the update key and manifest address at compile time: a build with BRINKEL_TEST_HOOKS
 * gets the test key and an empty address, any other takes both from its release configuration.
 */
#include "infrastructure/update/update_public_key.hpp"

#ifdef BRINKEL_TEST_HOOKS
#include "infrastructure/update/update_test_key.hpp"
#else
#include "infrastructure/update/update_release_config.hpp"
#endif

namespace brinkel::update {

std::string_view update_public_key()
{
#ifdef BRINKEL_TEST_HOOKS
    return update_test_public_key;
#else
    return update_release_public_key;
#endif
}

std::string_view release_manifest_address()
{
#ifdef BRINKEL_TEST_HOOKS
    return {};
#else
    return update_release_manifest_address;
#endif
}

} // namespace brinkel::update
