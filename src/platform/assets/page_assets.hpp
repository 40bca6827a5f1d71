#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "platform/shell/page_source.hpp"

namespace brinkel {

struct ServedAsset {
    std::string_view path; // the asset that answered, with its leading "/"
    std::string_view content_type;
    std::string body;
    bool is_page; // an HTML page: served with the content security policy
    platform::BodyCoding coding; // brotli: `body` is the stored stream, not expanded
};

// What the page origin answers for a request target: the path (query and fragment ignored),
// then the path with ".html", then with "/index.html", and else the page shell, so that a
// reload of any in-app address shows the front end again. An asset that fails to expand counts
// as absent. None only when the page shell itself is missing or broken. With `brotli`
// accepted, the stored bytes are answered as they are: nothing is expanded or compressed.
std::optional<ServedAsset> serve_page_asset(std::string_view target,
                                            platform::BodyCoding accepted = platform::BodyCoding::identity);

} // namespace brinkel
