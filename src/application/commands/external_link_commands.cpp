/*
 * Opens a web address in the user's browser, but only if it passes a fixed allow-list. The check
 * and the command share allowed_url, which returns the parsed address, so what is opened is the
 * very value that was checked.
 */
#include "application/commands/external_link_commands.hpp"

#include <array>
#include <cstdint>
#include <optional>

#include "application/commands/args/common_command_args.hpp"
#include "application/usecase/opener_failure.hpp"
#include "domain/link_opener.hpp"
#include "support/url.hpp"

namespace brinkel {

namespace {

// The organisation service, the profile and accounts service, the two sign-in hosts and
// Microsoft's own site; with the scheme and the port, the whole allow-list.
constexpr std::array<std::string_view, 5> allowed_hosts{
    "dev.azure.com", "app.vssps.visualstudio.com", "login.microsoftonline.com", "login.microsoft.com", "microsoft.com",
};
constexpr std::string_view allowed_scheme = "https";
constexpr std::uint16_t allowed_port = 443;

std::optional<Url> allowed_url(std::string_view text)
{
    auto url = parse_url(text);
    if (!url || url->scheme != allowed_scheme || url->port.value_or(allowed_port) != allowed_port || !url->host)
        return std::nullopt;
    for (auto const host : allowed_hosts) {
        if (*url->host == host)
            return std::move(*url);
    }
    return std::nullopt;
}

} // namespace

bool is_allowed_external_url(std::string_view text) { return allowed_url(text).has_value(); }

CommandOutcome open_external_command(CommandCall const& call)
{
    auto const args = TRY(read_command_args<UrlArgs>(call.args));
    auto const url = allowed_url(args.url);
    // Checked before the opener is looked up, so a refused address gets URL_NOT_ALLOWED even where
    // no opener exists.
    if (!url)
        return std::unexpected(command_error_from_str("URL_NOT_ALLOWED", "허용되지 않은 주소입니다.", false));
    LinkOpener* opener = call.context.link_opener;
    if (opener == nullptr)
        return std::unexpected(CommandFailure::refusal("no link opener in this program"));
    if (auto opened = opener->open_link(url->href()); !opened)
        return std::unexpected(command_error_new("INTERNAL", "내부 오류: " + opener_failure_cause(opened.error()), true));
    // Success carries no data; the answer is the JSON literal null as text.
    return std::string("null");
}

} // namespace brinkel
