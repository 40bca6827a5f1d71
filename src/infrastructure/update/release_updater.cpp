/*
 * Looks up the newest release in a manifest, downloads its package and puts it in place of the
 * program file. The factory checks the configuration and builds the updater, whose steps run in
 * order: check yields an offer, download takes that offer and returns the bytes once their
 * signature verifies, and install writes the bytes it is given. The signature travels in the offer
 * from the manifest to the verification, so an offer must reach download unchanged.
 */
#include "infrastructure/update/release_updater.hpp"

#include <utility>

#include "infrastructure/update/package_signature.hpp"
#include "infrastructure/update/program_swap.hpp"
#include "infrastructure/update/release_manifest.hpp"
#include "infrastructure/update/release_version.hpp"

namespace brinkel::update {

namespace {

// 1 MiB, or 1,048,576 bytes; check refuses a truncated body instead of parsing part of it.
constexpr std::size_t manifest_size_limit = 1024 * 1024;

std::unexpected<UpdaterFailure> failure(UpdaterFailureKind kind, std::string detail)
{
    return std::unexpected(UpdaterFailure{kind, std::move(detail)});
}

// Both ends are included: 200 and 299 pass, 199 and 300 do not.
bool success_status(std::uint16_t status) { return status >= 200 && status <= 299; }

// Configuration, key and running version are set at construction and no method changes them, so
// the steps share no progress; the offer and the package carry it from one to the next.
class ReleaseUpdater final : public Updater {
public:
    ReleaseUpdater(ReleaseUpdaterConfig config, PackageVerifier verifier, ReleaseVersion current)
        : config_(std::move(config)), verifier_(std::move(verifier)), current_(std::move(current))
    {
    }

    // An empty optional means the manifest was read and holds nothing newer; a failure means that
    // could not be found out.
    UpdaterResult<std::optional<ReleaseOffer>> check() override
    {
        auto request = http::http_request_push_header(
            http::http_request(http::HttpMethod::get, config_.manifest_url, std::nullopt), "Accept", "application/json");
        request.total_timeout = config_.request_timeout;
        request.max_body_bytes = manifest_size_limit;
        auto response = config_.transport->send(std::move(request));
        if (!response)
            return failure(UpdaterFailureKind::network, "manifest: " + std::string(response.error().text()));
        if (!success_status(response->status))
            return failure(UpdaterFailureKind::network, "manifest: status " + std::to_string(response->status));
        if (response->body_truncated)
            return failure(UpdaterFailureKind::other, "manifest: too large or not UTF-8");
        auto manifest = TRY(parse_release_manifest(response->body));
        auto const offered = parse_release_version(manifest.version);
        if (!offered)
            return failure(UpdaterFailureKind::other, "manifest: the version does not parse");
        // Equal and older versions give no offer, so with 1.4.0 running a manifest naming 1.3.9
        // causes no downgrade. With 1.4.0-beta running, 1.4.0 is offered.
        if (compare_release_versions(*offered, current_) <= 0)
            return std::optional<ReleaseOffer>();
        auto address = parse_url(manifest.url);
        if (!address)
            return failure(UpdaterFailureKind::other, "manifest: the package address does not parse");
        return std::optional<ReleaseOffer>(ReleaseOffer{std::move(manifest.version), std::move(manifest.notes),
                                                        std::move(*address), std::move(manifest.raw),
                                                        std::move(manifest.signature), std::nullopt});
    }

    UpdaterResult<std::string> download(ReleaseOffer const& offer, PackageChunkObserver const& on_chunk) override
    {
        auto request = http::http_request_push_header(
            http::http_request(http::HttpMethod::get, offer.download_address.href(), std::nullopt), "Accept",
            "application/octet-stream");
        // An offer may bring its own timeout; otherwise the configured one applies, 15 seconds by
        // default.
        request.total_timeout = offer.request_timeout.value_or(config_.request_timeout);
        request.max_body_bytes = package_size_limit;
        auto fetched = config_.downloader->download(std::move(request), on_chunk);
        if (!fetched)
            return failure(UpdaterFailureKind::network, "package: " + std::string(fetched.error().text()));
        // A bad status gets its own failure kind here, while check reports one as a network
        // failure.
        if (!success_status(fetched->status))
            return failure(UpdaterFailureKind::download_status, "package: status " + std::to_string(fetched->status));
        if (fetched->body_truncated)
            return failure(UpdaterFailureKind::other, "package: larger than the limit");
        // Checked in memory: a package that does not verify never reaches the disk.
        TRY(verifier_.verify(fetched->bytes, offer.signature));
        // The bytes are a member of fetched and not a local variable, so without the explicit move
        // a package of up to 512 MiB would be copied.
        return std::move(fetched->bytes);
    }

    UpdaterResult<void> install(std::string const& package) override
    {
        return replace_program_file(config_.program, package);
    }

private:
    ReleaseUpdaterConfig config_;
    PackageVerifier verifier_;
    ReleaseVersion current_;
};

} // namespace

UpdaterResult<std::shared_ptr<Updater>> make_release_updater(ReleaseUpdaterConfig config)
{
    if (config.manifest_url.empty())
        return failure(UpdaterFailureKind::other, "no update endpoint");
    // Tested ahead of the PEM parse, so that a build without a key gets a different message from
    // one with an unusable key.
    if (config.public_key_pem.empty())
        return failure(UpdaterFailureKind::other, "no update key in this build");
    if (!config.transport || !config.downloader)
        return failure(UpdaterFailureKind::other, "no HTTP client");
    auto verifier = TRY(PackageVerifier::from_pem(config.public_key_pem));
    auto const current = parse_release_version(config.current_version);
    if (!current)
        return failure(UpdaterFailureKind::other, "the running version does not parse");
    // The configuration is moved only now, after the key and the running version have been read
    // from it.
    return std::shared_ptr<Updater>(std::make_shared<ReleaseUpdater>(std::move(config), std::move(verifier), *current));
}

} // namespace brinkel::update
