/*
 * Finds a new release and later installs it, as two steps joined by an update id. A check asks a
 * fresh updater, vets the download address and keeps the offer in pending_; an install accepts
 * only that offer's id, then downloads and installs with the same updater while reporting
 * progress. Both hold operation_ from start to end, which also guards pending_. Updater errors
 * become UpdateFailure codes on the way out.
 */
#include "application/usecase/update_service.hpp"

#include <chrono>
#include <limits>
#include <utility>

#include "support/diagnostics.hpp"

namespace brinkel {

namespace {

constexpr std::string_view update_target = "brinkel_lib::commands::update";
constexpr std::chrono::milliseconds check_timeout{15'000};
constexpr std::chrono::milliseconds download_timeout{300'000};

// Compares with the room left because an unsigned sum would wrap: with 10 left below the maximum,
// adding 25 gives the maximum, not 14.
std::uint64_t saturating_add(std::uint64_t total, std::size_t more)
{
    auto const room = std::numeric_limits<std::uint64_t>::max() - total;
    return more > room ? std::numeric_limits<std::uint64_t>::max() : total + more;
}

// The date is optional, so a manifest of another shape gives none and the check still succeeds.
// The string test must come before get, which throws on other types.
std::optional<std::string> published_at_of(nlohmann::json const& manifest)
{
    if (!manifest.is_object())
        return std::nullopt;
    auto const found = manifest.find("pub_date");
    if (found == manifest.end() || !found->is_string())
        return std::nullopt;
    return found->get<std::string>();
}

} // namespace

// A user name or password rules an address out under either policy, before the scheme is looked
// at. The loopback exception compares the host as text, so "localhost" does not pass.
bool download_address_acceptable(Url const& address, DownloadAddressPolicy policy)
{
    if (!address.username.empty() || !address.password.empty())
        return false;
    if (address.scheme == "https")
        return true;
    return policy == DownloadAddressPolicy::also_loopback_http && address.scheme == "http"
           && address.host == "127.0.0.1";
}

// Returns a copy that shares the updater, so the kept release stays in place while an install
// works on it.
UpdateResult<PendingUpdate> take_pending_update(std::optional<PendingUpdate> const& pending, std::string_view update_id)
{
    if (!pending || pending->update_id.size() != update_id.size() || pending->update_id != update_id)
        return std::unexpected(update_failures::selection_expired);
    return *pending;
}

UpdateFailure map_updater_error(UpdaterFailure const& failure)
{
    // This value stands for the kind `other`, whose case leaves it unchanged.
    UpdateFailure mapped = update_failures::metadata_invalid;
    switch (failure.kind) {
    case UpdaterFailureKind::signature:
        mapped = update_failures::signature_invalid;
        break;
    case UpdaterFailureKind::network:
    // A bad download status is reported with the same code as a connection failure.
    case UpdaterFailureKind::download_status:
        mapped = update_failures::network;
        break;
    case UpdaterFailureKind::other:
        break;
    }
    diag_warn(update_target, "업데이트 작업 실패", {{"code", mapped.code}});
    return mapped;
}

UpdateService::UpdateService(UpdaterFactory make_updater, std::string current_version, DownloadAddressPolicy policy,
                             std::function<std::string()> make_update_id)
    : make_updater_(std::move(make_updater))
    , current_version_(std::move(current_version))
    , policy_(policy)
    , make_update_id_(std::move(make_update_id))
{
}

UpdateResult<UpdateCheck> UpdateService::check_for_updates()
{
    std::unique_lock held(operation_, std::try_to_lock);
    if (!held.owns_lock())
        return std::unexpected(update_failures::busy);
    // Dropped before the steps that can fail, so an id from an earlier check stops working even
    // when this check fails or finds nothing.
    pending_.reset();

    if (!make_updater_)
        return std::unexpected(update_failures::not_configured);
    auto updater = make_updater_(check_timeout);
    // There are two ways to get no updater: the factory call fails, or it succeeds with an empty
    // pointer.
    if (!updater || !*updater)
        return std::unexpected(update_failures::not_configured);

    UpdateCheck answer;
    answer.current_version = current_version_;
    // Held across the network wait: a second check or an install is refused, not queued.
    auto found = (*updater)->check();
    if (!found)
        return std::unexpected(map_updater_error(found.error()));
    // No release is a success too: `available` stays false and only the current version is filled
    // in.
    if (!*found)
        return answer;

    ReleaseOffer offer = std::move(**found);
    // Tested before pending_ is set, so a refused address leaves nothing that could be installed.
    if (!download_address_acceptable(offer.download_address, policy_))
        return std::unexpected(update_failures::unsafe_address);

    std::string update_id = make_update_id_();
    answer.available = true;
    answer.latest_version = offer.version;
    answer.notes = offer.notes;
    answer.published_at = published_at_of(offer.raw_manifest);
    answer.update_id = update_id;
    // The updater was made with the 15-second limit of a check; the offer carries 300 seconds for
    // the download.
    offer.request_timeout = download_timeout;
    // The id and the offer are moved away here, so the answer must have taken its copies above.
    pending_ = PendingUpdate{std::move(update_id), std::move(*updater), std::move(offer)};
    return answer;
}

UpdateResult<void> UpdateService::install_update(std::string_view update_id, UpdateProgressSink const& on_progress)
{
    std::unique_lock held(operation_, std::try_to_lock);
    if (!held.owns_lock())
        return std::unexpected(update_failures::busy);
    auto const kept = TRY(take_pending_update(pending_, update_id));

    std::uint64_t received = 0;
    // `received` is captured by reference, so each report carries the running total at that
    // moment. An empty sink is allowed.
    auto emit = [&](UpdatePhase phase, std::optional<std::uint64_t> total, std::optional<std::string_view> code) {
        if (on_progress)
            on_progress(UpdateProgress{kept.update_id, phase, received, total, code});
    };
    // `length` is the size of one piece, not a total: pieces of 1000 and 500 bytes report 1000,
    // then 1500.
    auto package = kept.updater->download(kept.offer, [&](std::size_t length, std::optional<std::uint64_t> total) {
        received = saturating_add(received, length);
        emit(UpdatePhase::downloading, total, std::nullopt);
    });
    if (!package) {
        auto const mapped = map_updater_error(package.error());
        emit(UpdatePhase::failed, std::nullopt, mapped.code);
        return std::unexpected(mapped);
    }

    // The download is complete, so the bytes received also serve as the total.
    emit(UpdatePhase::installing, received, std::nullopt);
    if (auto installed = kept.updater->install(*package); !installed) {
        diag_warn(update_target, "업데이트 작업 실패", {{"code", update_failures::install_failed.code}});
        emit(UpdatePhase::failed, received, update_failures::install_failed.code);
        return std::unexpected(update_failures::install_failed);
    }
    // Reached only on success. After a failed download or install the offer is still kept, and the
    // same id can be tried again.
    pending_.reset();
    return {};
}

} // namespace brinkel
