#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "domain/updater.hpp"

namespace brinkel::update {

// This build's entry under "platforms" of the manifest.
inline constexpr std::string_view update_platform_key = "linux-x86_64";

// The manifest: {"version", "notes"?, "pub_date"?, "platforms": {key: {"url", "signature"}}}.
struct ReleaseManifest {
    std::string version;
    std::optional<std::string> notes;
    std::string url;
    std::string signature;
    nlohmann::json raw;
};

// Fails with kind `other` for anything but an object of that shape with this platform's entry.
UpdaterResult<ReleaseManifest> parse_release_manifest(std::string_view text);

} // namespace brinkel::update
