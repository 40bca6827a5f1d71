#include "app/app_setup.hpp"

#include <chrono>
#include <utility>

#include "app/app_data_dir.hpp"
#include "app/build_watching.hpp"
#include "app/global_shortcut.hpp"
#include "app/shell_app_handle.hpp"
#include "app/tray_badge_indicator.hpp"
#include "app/lazy_service.hpp"
#include "app/module_api/services_module.hpp"
#include "app/startup_failure.hpp"
#include "application/usecase/comment_preset_service.hpp"
#include "application/usecase/pipeline_service.hpp"
#include "application/usecase/pr_batch_service.hpp"
#include "application/usecase/pr_creation_use_case.hpp"
#include "application/usecase/pr_review_service.hpp"
#include "application/usecase/pr_service.hpp"
#include "application/usecase/repository_use_case.hpp"
#include "application/usecase/review_progress_service.hpp"
#include "application/usecase/settings_service.hpp"
#include "application/usecase/tray_use_case.hpp"
#include "application/usecase/update_service.hpp"
#include "application/usecase/work_item_service.hpp"
#include "application/usecase/workspace_service.hpp"
#include "infrastructure/ado/builds/ado_build_repository.hpp"
#include "infrastructure/ado/pull_requests/ado_pr_repository.hpp"
#include "infrastructure/cache/build_snapshot_store.hpp"
#include "infrastructure/ado/repositories/ado_pr_creation_repository.hpp"
#include "infrastructure/ado/repositories/ado_repository_catalog.hpp"
#include "infrastructure/cache/cached_account_repository.hpp"
#include "infrastructure/cache/cached_build_repository.hpp"
#include "infrastructure/cache/cached_pr_repository.hpp"
#include "infrastructure/cache/cached_work_item_repo.hpp"
#include "infrastructure/ado/work_item_repo/ado_work_item_repository.hpp"
#include "infrastructure/cache/comment_preset_store.hpp"
#include "infrastructure/cache/repository_pin_store.hpp"
#include "infrastructure/cache/review_progress_store.hpp"
#include "infrastructure/session/ado_account_repository.hpp"
#include "infrastructure/session/auth_session_manager.hpp"
#include "infrastructure/http/service_endpoints.hpp"
#include "infrastructure/http/user_agent.hpp"
#include "infrastructure/update/program_swap.hpp"
#include "infrastructure/update/release_updater.hpp"
#include "infrastructure/update/update_public_key.hpp"
#include "support/diagnostics.hpp"
#include "support/monotonic_clock.hpp"
#include "support/random.hpp"
#include "support/sleeper.hpp"
#include "support/wall_clock.hpp"

namespace brinkel {

namespace {

constexpr std::chrono::seconds http_total_timeout{30};
constexpr std::string_view secret_user_name = "brinkel";
constexpr std::string_view secret_service_prefix = "com.brinkel";
constexpr std::uint32_t ado_max_retries = 3;

// Each repository gets its own client part over the one shared transport.
ado::AdoClientConfig ado_client(std::shared_ptr<http::HttpTransport> const& transport)
{
    return ado::AdoClientConfig{transport, std::make_shared<ThreadSleeper>(), ado_max_retries};
}

// The desktop's opener, the one every command that opens an address uses (a test build's
// may write the addresses down instead).
class DesktopLinkOpener final : public LinkOpener {
public:
    explicit DesktopLinkOpener(AppHandle& app) : app_(app) { }
    Status open_link(std::string_view url) override { return app_.open_url(url); }

private:
    AppHandle& app_;
};

void start_desktop_tray(ShellAppHandle& desktop, BackEnd& back_end)
{
    platform::Shell& shell = desktop.shell();
    auto tray = std::make_shared<TrayPreferences>();
    tray->preferences = back_end.preferences;
    back_end.tray_preferences = tray;
    if (auto created = setup_tray(shell, tray); !created) {
        diag_warn(setup_target, "트레이 아이콘 생성 실패", {{"error", app_error_message(created.error())}});
    } else {
        desktop.listen("personalization-changed", [&shell, tray] { refresh_tray(shell, *tray); });
        back_end.state.tray->set_badge_indicator(std::make_shared<TrayBadgeIndicator>(shell, tray));
    }
    register_global_shortcut(shell);
}

// The self-update over the program's own transport: the manifest through the shared one, the
// package through a downloader of the same kind.
std::shared_ptr<UpdateService> update_service(std::shared_ptr<http::HttpTransport> transport)
{
    std::shared_ptr<http::HttpDownloader> downloader = lazy_module_service(&ServicesModuleTable::make_downloader,
        http::CurlTransportOptions{http::brinkel_user_agent(product_version), http_total_timeout});
    auto policy = DownloadAddressPolicy::https_only;
#ifdef BRINKEL_TEST_HOOKS
    std::string manifest_url = http::service_endpoints().update_manifest;
    // Only a test build pointed at a fake may fetch packages over plain http on the loopback.
    if (manifest_url != http::public_service_endpoints().update_manifest)
        policy = DownloadAddressPolicy::also_loopback_http;
#else
    std::string manifest_url(update::release_manifest_address());
    // A packager who named a manifest on this machine's loopback (a trial of the release) lets
    // its packages come from there too; no setting or variable can choose this.
    if (manifest_url.starts_with("http://127.0.0.1:") || manifest_url.starts_with("http://127.0.0.1/"))
        policy = DownloadAddressPolicy::also_loopback_http;
#endif
    UpdaterFactory make_updater = [transport = std::move(transport), downloader = std::move(downloader),
                                   manifest_url = std::move(manifest_url)](std::chrono::milliseconds timeout)
        -> UpdaterResult<std::shared_ptr<Updater>> {
        auto program = TRY(update::running_program_path());
        return update::make_release_updater({transport, downloader, manifest_url, std::string(update::update_public_key()),
                                             std::string(running_version()), std::move(program), timeout});
    };
    return std::make_shared<UpdateService>(std::move(make_updater), std::string(running_version()), policy,
                                           &generate_random_id);
}

} // namespace

std::expected<std::unique_ptr<BackEnd>, std::string> setup(SetupInputs const& inputs, AppHandle& app)
{
    if (!app_identifier_matches(inputs.configured_identifier))
        return std::unexpected(std::string(identifier_mismatch_text));

    auto const data_dir = resolve_app_data_dir(app_identifier, inputs.environment);
    // The stores create it again on their first write; they only need it then.
    if (auto created = ensure_app_data_dir(data_dir); !created)
        diag_warn(setup_target, "데이터 디렉터리 생성 실패", {{"error", app_error_message(created.error())}});

    auto back_end = std::make_unique<BackEnd>();
    // The transport, the keyring and the browser opener come from their module on first use.
    back_end->transport = lazy_module_service(&ServicesModuleTable::make_transport,
        http::CurlTransportOptions{http::brinkel_user_agent(product_version), http_total_timeout});
    back_end->state.update = update_service(back_end->transport);

    back_end->secrets = inputs.secrets;
    if (!back_end->secrets)
        back_end->secrets = lazy_module_service(&ServicesModuleTable::make_secret_store, std::string(secret_user_name),
                                                std::string(secret_service_prefix));

    auto url_opener = lazy_module_service(&ServicesModuleTable::make_url_opener);
    auto session = session::new_auth_session_manager(back_end->transport, back_end->secrets, url_opener);
    back_end->link_opener = std::make_shared<DesktopLinkOpener>(app);

    auto const clock = std::make_shared<SystemWallClock>();
    back_end->preferences = cache::JsonPreferencesStore::load(data_dir, inputs.environment);
    back_end->cache = std::make_shared<cache::CacheManager>(data_dir / cache::cache_file_name, back_end->secrets,
                                                            back_end->preferences, clock);

    // Every service receives the cached decorators, never the bare repositories. The profile
    // read for the account gives the lists the user's id: it is asked once per sign-in.
    auto const user_id = std::make_shared<ado::SignedInUserId>();
    auto accounts = std::make_shared<cache::CachedAccountRepository>(
        std::make_shared<session::AdoAccountRepository>(ado_client(back_end->transport), session,
                                                        auth::default_pkce_login_environment(), user_id),
        back_end->cache);
    auto pull_requests = std::make_shared<cache::CachedPrRepository>(
        std::make_shared<ado::AdoPrRepository>(ado_client(back_end->transport), session, user_id), back_end->cache);
    auto builds = std::make_shared<cache::CachedBuildRepository>(
        std::make_shared<ado::AdoBuildRepository>(ado_client(back_end->transport), session), back_end->cache);
    auto work_items = std::make_shared<cache::CachedWorkItemRepository>(
        std::make_shared<ado::AdoWorkItemRepository>(ado_client(back_end->transport), session, back_end->cache),
        back_end->cache);

    AppState& state = back_end->state;
    state.desktop = &app;
    state.account = accounts;
    state.workspace = new_workspace_service(accounts, back_end->preferences);
    state.pr = new_pr_service(pull_requests, accounts);
    state.pr_review = new_pr_review_service({pull_requests, pull_requests, pull_requests, pull_requests}, accounts, clock);
    state.review_progress = std::make_shared<ReviewProgressService>(
        accounts, std::make_shared<cache::CacheReviewProgressStore>(back_end->cache, clock));
    state.comment_preset = std::make_shared<CommentPresetService>(
        accounts, std::make_shared<cache::CacheCommentPresetStore>(back_end->cache, clock));
    state.settings = std::make_shared<SettingsService>(back_end->cache, back_end->preferences, state.comment_preset);
    state.pipeline = std::make_shared<PipelineService>(builds);
    // The absence of a sign-in is the session's to report, so the catalogue is always the
    // Azure DevOps one.
    state.repository = std::make_shared<RepositoryUseCase>(
        accounts, std::make_shared<ado::AdoRepositoryCatalog>(ado_client(back_end->transport), session),
        std::make_shared<cache::CacheRepositoryPinStore>(back_end->cache, clock));
    // Pull request creation: like the catalogue, always over Azure DevOps.
    state.pr_creation = new_pr_creation_service(accounts,
        std::make_shared<ado::AdoPrCreationRepository>(ado_client(back_end->transport), session), pull_requests,
        std::make_shared<SteadyMonotonicClock>(), clock);
    state.pr_batch = std::make_shared<BatchApprovalService>(pull_requests, std::make_shared<SteadyMonotonicClock>(), clock);
    // Assembled on the signed-out placeholder; the cache-backed repository takes its place
    // before any command can reach the service.
    state.work_item = std::make_shared<WorkItemService>(accounts, std::make_shared<SignedOutWorkItemRepository>(),
        back_end->cache, [opener = back_end->link_opener](std::string_view url) { return opener->open_link(url); });
    state.work_item->replace_repository(work_items);
    state.tray = new_tray_use_case(pull_requests, builds, accounts);

    // A window that will not take the theme keeps the desktop's.
    (void)app.set_theme(back_end->preferences->personalization().theme);

    // The tray, the badge and the global shortcut; without them the program still runs.
    if (inputs.desktop != nullptr)
        start_desktop_tray(*inputs.desktop, *back_end);

    // Build watching. Seeding the registry is a short, uncontended write, done here rather
    // than as a task of its own.
    PollingState& polling = back_end->polling;
    polling.registry = std::make_shared<WatchRegistry>();
    register_initial_watch_targets(polling.registry, back_end->preferences->watch_targets());
    auto notifier = inputs.notifier;
    if (!notifier)
        notifier = lazy_module_service(&ServicesModuleTable::make_notifier, std::string(product_name));
    back_end->build_watcher = new_build_status_tracker(builds,
        std::make_shared<DesktopBuildNotifier>(back_end->preferences, std::move(notifier)), polling.registry,
        std::make_shared<AppBuildStatusEmitter>(app), std::make_shared<cache::CacheBuildSnapshotStore>(back_end->cache));
    polling.scheduler = new_poll_scheduler(back_end->preferences->poll_interval_secs());
    back_end->poll_loop = spawn_poll_scheduler(
        {polling.scheduler, back_end->build_watcher, std::make_shared<ThreadSleeper>(),
         std::make_shared<SteadyMonotonicClock>()});
    return back_end;
}

} // namespace brinkel
