#pragma once

#include <memory>

#include "domain/account_repository.hpp"

namespace brinkel {

class WorkspaceService;
class SettingsService;
class PrService;
class PrReviewService;
class ReviewProgressService;
class CommentPresetService;
class PipelineService;
class WorkItemService;
class RepositoryUseCase;
class BatchApprovalService;
class PrCreationUseCase;
class TrayUseCase;
class UpdateService;
class AppHandle;

// The one object through which every command reaches the back end. Built once at start-up
// and then shared read-only; each service guards its own data. A service not built into
// this program yet is left null, and no command that needs it is registered.
struct AppState {
    std::shared_ptr<AccountRepository> account;
    std::shared_ptr<WorkspaceService> workspace;
    std::shared_ptr<PrService> pr;
    std::shared_ptr<PrReviewService> pr_review;
    std::shared_ptr<ReviewProgressService> review_progress;
    std::shared_ptr<CommentPresetService> comment_preset;
    std::shared_ptr<BatchApprovalService> pr_batch;
    std::shared_ptr<SettingsService> settings;
    std::shared_ptr<PipelineService> pipeline;
    std::shared_ptr<WorkItemService> work_item;
    std::shared_ptr<RepositoryUseCase> repository;
    std::shared_ptr<PrCreationUseCase> pr_creation;
    std::shared_ptr<TrayUseCase> tray;
    // The self-update and its one-operation-at-a-time state.
    std::shared_ptr<UpdateService> update;
    // The running application that built this state and outlives it: the browser and the
    // clipboard of the commands that open or copy an address.
    AppHandle* desktop = nullptr;
};

} // namespace brinkel
