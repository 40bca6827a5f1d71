#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "support/result.hpp"
#include "support/url.hpp"

namespace brinkel {

// Why the updater gave up; the groups decide the error code the user sees.
enum class UpdaterFailureKind : std::uint8_t {
    signature,       // the package does not verify against the built-in key, or its signature is malformed
    network,         // no answer, a time-out, or an error status of the manifest
    download_status, // the package was answered with a status outside 200-299
    other,           // no usable manifest, version or platform entry, file and install steps
};

struct UpdaterFailure {
    UpdaterFailureKind kind = UpdaterFailureKind::other;
    std::string detail; // for diagnostics only; never shown

    bool operator==(UpdaterFailure const&) const = default;
};

template <class T>
using UpdaterResult = Fallible<T, UpdaterFailure>;

// A newer release as the manifest describes it.
struct ReleaseOffer {
    std::string version;
    std::optional<std::string> notes;
    Url download_address;
    nlohmann::json raw_manifest;
    std::string signature;                                // as the manifest writes it
    std::optional<std::chrono::milliseconds> request_timeout; // of the download
};

// Called once per received chunk, with its length and the announced total if any.
using PackageChunkObserver = std::function<void(std::size_t chunk_length, std::optional<std::uint64_t> total_bytes)>;

// The self-update of the program: find a newer release, fetch and verify its package, and put
// it in place of the running program.
class Updater {
public:
    virtual ~Updater() = default;
    // None when the running version is the newest.
    virtual UpdaterResult<std::optional<ReleaseOffer>> check() = 0;
    // The whole package, only once its signature verified.
    virtual UpdaterResult<std::string> download(ReleaseOffer const& offer, PackageChunkObserver const& on_chunk) = 0;
    // Puts the verified package where the program runs; the next start runs it.
    virtual UpdaterResult<void> install(std::string const& package) = 0;
};

// Makes an updater with the given request time-out, or fails when the program has no update
// configuration (no endpoint, no key).
using UpdaterFactory = std::function<UpdaterResult<std::shared_ptr<Updater>>(std::chrono::milliseconds request_timeout)>;

} // namespace brinkel
