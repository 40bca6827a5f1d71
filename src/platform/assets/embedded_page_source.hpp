#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/shell/page_source.hpp"

namespace brinkel {

// The shells' pages from the asset table compiled into the program.
class EmbeddedPageSource final : public platform::PageSource {
public:
    std::optional<platform::ServedPage> serve(std::string_view target, platform::BodyCoding accepted) const override;
    std::string content_security_policy(std::string_view page_origin) const override;
};

} // namespace brinkel
