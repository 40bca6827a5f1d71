#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "domain/updater.hpp"
#include "support/result.hpp"
#include "support/url.hpp"

namespace brinkel {

// A failure of an update command: its code, Korean message and retry flag.
struct UpdateFailure {
    std::string_view code;
    std::string_view message;
    bool retryable = false;

    bool operator==(UpdateFailure const&) const = default;
};

namespace update_failures {
inline constexpr UpdateFailure busy{"UPDATE_BUSY", "업데이트 작업이 진행 중입니다.", true};
inline constexpr UpdateFailure not_configured{"UPDATER_NOT_CONFIGURED", "자동 업데이트가 설정되지 않았습니다.", false};
inline constexpr UpdateFailure unsafe_address{"UPDATE_METADATA_INVALID", "업데이트 주소가 안전하지 않습니다.", false};
inline constexpr UpdateFailure metadata_invalid{"UPDATE_METADATA_INVALID", "업데이트 정보를 확인하지 못했습니다.", true};
inline constexpr UpdateFailure network{"UPDATE_NETWORK", "업데이트 서버에 연결할 수 없습니다.", true};
inline constexpr UpdateFailure signature_invalid{"UPDATE_SIGNATURE_INVALID", "업데이트 서명 검증에 실패했습니다.", false};
inline constexpr UpdateFailure selection_expired{"UPDATE_SELECTION_EXPIRED", "업데이트를 다시 확인해 주세요.", true};
inline constexpr UpdateFailure install_failed{"UPDATE_INSTALL_FAILED", "업데이트 설치에 실패했습니다.", true};
} // namespace update_failures

template <class T>
using UpdateResult = Fallible<T, UpdateFailure>;

// What a check found; every field but the first two is none without a kept release.
struct UpdateCheck {
    bool available = false;
    std::string current_version;
    std::optional<std::string> latest_version;
    std::optional<std::string> notes;
    std::optional<std::string> published_at;
    std::optional<std::string> update_id;

    bool operator==(UpdateCheck const&) const = default;
};

enum class UpdatePhase : std::uint8_t { downloading, installing, failed };

struct UpdateProgress {
    std::string update_id;
    UpdatePhase phase = UpdatePhase::downloading;
    std::uint64_t downloaded_bytes = 0;
    std::optional<std::uint64_t> total_bytes;
    std::optional<std::string_view> error_code;

    bool operator==(UpdateProgress const&) const = default;
};

using UpdateProgressSink = std::function<void(UpdateProgress const&)>;

// Which download addresses a release may name. Plain http is for a test build's fake on the
// loopback address only.
enum class DownloadAddressPolicy : std::uint8_t { https_only, also_loopback_http };

// The release kept between a check and an install.
struct PendingUpdate {
    std::string update_id;
    std::shared_ptr<Updater> updater; // the one that found it fetches and installs it
    ReleaseOffer offer;
};

// True when the address may be fetched: the scheme "https" and no user name or password.
bool download_address_acceptable(Url const& address, DownloadAddressPolicy policy);

// The kept release when `update_id` is its identifier byte for byte.
UpdateResult<PendingUpdate> take_pending_update(std::optional<PendingUpdate> const& pending, std::string_view update_id);

// The command failure of an updater failure; raises the warning "업데이트 작업 실패".
UpdateFailure map_updater_error(UpdaterFailure const& failure);

// One update operation at a time: a check or an install that finds another running fails at
// once with UPDATE_BUSY instead of waiting.
class UpdateService {
public:
    UpdateService(UpdaterFactory make_updater, std::string current_version, DownloadAddressPolicy policy,
                  std::function<std::string()> make_update_id);

    UpdateResult<UpdateCheck> check_for_updates();
    // On success the package is in place; the caller ends the program.
    UpdateResult<void> install_update(std::string_view update_id, UpdateProgressSink const& on_progress);

private:
    UpdaterFactory make_updater_;
    std::string current_version_;
    DownloadAddressPolicy policy_;
    std::function<std::string()> make_update_id_;

    std::mutex operation_;
    std::optional<PendingUpdate> pending_; // guarded by operation_
};

} // namespace brinkel
