#pragma once

#include <webkit2/webkit2.h>

#include "platform/shell/page_source.hpp"

namespace brinkel::platform {

// Serves brinkel://app/… from the page source, the pages with their content security policy.
// The source must outlive the context.
void register_page_scheme(WebKitWebContext* context, PageSource const& pages);

} // namespace brinkel::platform
