/*
 * Decides whether an answer may be sent as Brotli, by walking the header's comma-separated
 * elements once and weighing the parameters of those that matter. Both loops advance by shortening
 * their view of the text, so nothing is copied.
 */
#include "platform/shell/accept_encoding.hpp"

#include <optional>

#include "support/ascii_case.hpp"

namespace brinkel::platform {

namespace {

std::string_view trimmed(std::string_view text)
{
    auto const first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// A weight of "0", "0." or "0.000" refuses (so does an empty one); any other weight, or none,
// accepts.
bool weight_accepts(std::string_view parameters)
{
    while (!parameters.empty()) {
        auto const end = parameters.find(';');
        auto const parameter = trimmed(parameters.substr(0, end));
        parameters = end == std::string_view::npos ? std::string_view{} : parameters.substr(end + 1);
        auto const equals = parameter.find('=');
        // Parameters other than q are passed over, and the first q decides.
        if (equals == std::string_view::npos || !equals_ignoring_ascii_case(trimmed(parameter.substr(0, equals)), "q"))
            continue;
        return trimmed(parameter.substr(equals + 1)).find_first_not_of("0.") != std::string_view::npos;
    }
    return true;
}

} // namespace

bool accepts_brotli(std::string_view accept_encoding)
{
    // Kept apart so that an explicit "br" beats the star wherever it stands: "br;q=0, *" sets
    // named to false and any to true, and the answer is false. A later element of the same kind
    // replaces an earlier one.
    std::optional<bool> named;
    std::optional<bool> any;
    while (!accept_encoding.empty()) {
        auto const end = accept_encoding.find(',');
        auto const element = accept_encoding.substr(0, end);
        accept_encoding = end == std::string_view::npos ? std::string_view{} : accept_encoding.substr(end + 1);
        auto const split = element.find(';');
        auto const coding = trimmed(element.substr(0, split));
        auto const parameters = split == std::string_view::npos ? std::string_view{} : element.substr(split + 1);
        if (equals_ignoring_ascii_case(coding, "br"))
            named = weight_accepts(parameters);
        else if (coding == "*")
            any = weight_accepts(parameters);
    }
    return named.value_or(any.value_or(false));
}

} // namespace brinkel::platform
