/*
 * Turns the JSON text of an update manifest into a ReleaseManifest for this build's platform. The
 * checks go from the outer object inwards, and the first one that fails ends the parse with a
 * message naming the problem. The whole document is kept as well, so members not picked out here
 * stay available.
 */
#include "infrastructure/update/release_manifest.hpp"

#include <utility>

#include "support/json/value_tree.hpp"

namespace brinkel::update {

namespace {

std::unexpected<UpdaterFailure> manifest_failure(std::string detail)
{
    return std::unexpected(UpdaterFailure{UpdaterFailureKind::other, "manifest: " + std::move(detail)});
}

// A missing member and one of another type both give nullopt: notes set to 5 count as absent,
// while a version set to 5 fails the parse.
std::optional<std::string> text_member(nlohmann::json const& object, std::string_view name)
{
    auto const found = object.find(name);
    if (found == object.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

} // namespace

UpdaterResult<ReleaseManifest> parse_release_manifest(std::string_view text)
{
    auto parsed = json::parse_json_document(text);
    if (!parsed || !parsed->is_object())
        return manifest_failure("not a JSON object");
    auto& raw = *parsed;
    auto version = text_member(raw, "version");
    if (!version)
        return manifest_failure("no version");
    auto const platforms = raw.find("platforms");
    if (platforms == raw.end() || !platforms->is_object())
        return manifest_failure("no platforms");
    auto const entry = platforms->find(update_platform_key);
    if (entry == platforms->end() || !entry->is_object())
        return manifest_failure("this platform is missing");
    auto url = text_member(*entry, "url");
    auto signature = text_member(*entry, "signature");
    if (!url || !signature)
        return manifest_failure("the platform entry lacks its url or signature");
    // The notes must be read before raw is moved away on the next line; platforms and entry point
    // into it too.
    ReleaseManifest manifest{std::move(*version), text_member(raw, "notes"), std::move(*url), std::move(*signature), {}};
    manifest.raw = std::move(raw);
    return manifest;
}

} // namespace brinkel::update
