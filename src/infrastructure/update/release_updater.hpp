#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "domain/updater.hpp"
#include "infrastructure/http/http_downloader.hpp"
#include "infrastructure/http/http_transport.hpp"

namespace brinkel::update {

struct ReleaseUpdaterConfig {
    std::shared_ptr<http::HttpTransport> transport;   // the manifest
    std::shared_ptr<http::HttpDownloader> downloader; // the package
    std::string manifest_url;
    std::string public_key_pem;
    std::string current_version;
    std::filesystem::path program;
    std::chrono::milliseconds request_timeout{15'000};
};

// The most package bytes kept in memory; a larger answer is refused before it is verified.
inline constexpr std::size_t package_size_limit = 512u * 1024 * 1024;

// Fails with kind `other` when there is no manifest address or no usable key.
UpdaterResult<std::shared_ptr<Updater>> make_release_updater(ReleaseUpdaterConfig config);

} // namespace brinkel::update
