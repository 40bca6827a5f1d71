#pragma once

#include <memory>

#include "infrastructure/auth/entra_pkce/url_opener.hpp"

namespace brinkel {

// The opener the commands hand web addresses to: the desktop's default browser. A build with
// test hooks, given BRINKEL_TEST_OPENER_LOG, appends each address as a line to that file
// instead, so that tests see what would have been opened; any other build never looks.
std::shared_ptr<auth::UrlOpener> make_browser_opener();

} // namespace brinkel
