#pragma once

#include "infrastructure/auth/entra_pkce/url_opener.hpp"

namespace brinkel::auth {

// The desktop's default handler for web addresses, through GIO. Only http and https
// addresses are handed on: any other scheme could start an arbitrary program.
class SystemUrlOpener final : public UrlOpener {
public:
    Status open_url(std::string_view url) override;
};

} // namespace brinkel::auth
