/*
 * Declares, for each of these commands, a struct of typed values and an `ArgumentTraits` list that
 * binds its members to JSON keys. `read_command_args` walks that list, fills the struct and stops
 * at the first argument that fails. The list decides both which keys are read and which failure is
 * reported first, so a member left out of it would silently keep its default.
 */
#pragma once

// Arguments of the settings, sign-in, workspace and tray commands, in reading order.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "application/commands/args/argument_list.hpp"
#include "application/commands/args/settings_records.hpp"

namespace brinkel {

// set_cache_enabled
struct SetCacheEnabledArgs {
    // The default never stands in for a missing key: a call without `enabled` fails instead of
    // reading as false.
    bool enabled = false;
};

// set_personalization
struct SetPersonalizationArgs {
    PersonalizationPreference personalization;
};

// set_poll_interval: none asks for the automatic interval.
struct SetPollIntervalArgs {
    // An absent key and null both read as none, while 0 arrives as the value 0, so the two stay
    // distinct for the command.
    std::optional<std::uint64_t> seconds;
};

// set_watch_target_prefs
struct SetWatchTargetPrefsArgs {
    std::vector<WatchTargetDto> targets;
};

// login_with_pat
struct LoginWithPatArgs {
    std::string org;
    std::string pat;
};

// set_workspace_selection
struct SetWorkspaceSelectionArgs {
    WorkspaceSelectionInput selection;
};

// start_pkce_login
struct StartPkceLoginArgs {
    // A call without `tenant` still reads successfully, leaving the choice to the command.
    std::optional<std::string> tenant;
};

// install_update
struct InstallUpdateArgs {
    std::string update_id;
};

// open_main_window
struct OpenMainWindowArgs {
    std::optional<std::uint32_t> pr_id;
    std::optional<std::string> repo_id;
    std::optional<std::string> project;
};

// set_tray_workspace
struct SetTrayWorkspaceArgs {
    std::optional<std::string> org;
    std::optional<std::string> project;
};

// The primary template is declared but not defined, so reading a struct that lacks such a
// specialisation does not compile.
template <>
struct ArgumentTraits<SetCacheEnabledArgs> {
    static constexpr auto arguments = std::tuple{argument<&SetCacheEnabledArgs::enabled>("enabled")};
};

template <>
struct ArgumentTraits<SetPersonalizationArgs> {
    static constexpr auto arguments = std::tuple{argument<&SetPersonalizationArgs::personalization>("personalization")};
};

template <>
struct ArgumentTraits<SetPollIntervalArgs> {
    static constexpr auto arguments = std::tuple{argument<&SetPollIntervalArgs::seconds>("seconds")};
};

template <>
struct ArgumentTraits<SetWatchTargetPrefsArgs> {
    static constexpr auto arguments = std::tuple{argument<&SetWatchTargetPrefsArgs::targets>("targets")};
};

template <>
struct ArgumentTraits<LoginWithPatArgs> {
    using A = LoginWithPatArgs;
    // When both keys are missing, the failure names `org`, since reading ends before `pat`.
    static constexpr auto arguments = std::tuple{argument<&A::org>("org"), argument<&A::pat>("pat")};
};

template <>
struct ArgumentTraits<SetWorkspaceSelectionArgs> {
    static constexpr auto arguments = std::tuple{argument<&SetWorkspaceSelectionArgs::selection>("selection")};
};

template <>
struct ArgumentTraits<StartPkceLoginArgs> {
    static constexpr auto arguments = std::tuple{argument<&StartPkceLoginArgs::tenant>("tenant")};
};

template <>
struct ArgumentTraits<InstallUpdateArgs> {
    // The key is spelled apart from the member, so renaming `update_id` leaves the front end's
    // `updateId` untouched.
    static constexpr auto arguments = std::tuple{argument<&InstallUpdateArgs::update_id>("updateId")};
};

template <>
struct ArgumentTraits<OpenMainWindowArgs> {
    using A = OpenMainWindowArgs;
    // Each key is optional on its own: {"prId": 7} reads as 7 with no repository and no project,
    // and an empty object as three nones. A command that needs them together has to check that
    // itself.
    static constexpr auto arguments = std::tuple{
        argument<&A::pr_id>("prId"),
        argument<&A::repo_id>("repoId"),
        argument<&A::project>("project"),
    };
};

template <>
struct ArgumentTraits<SetTrayWorkspaceArgs> {
    using A = SetTrayWorkspaceArgs;
    // A project without an org reads successfully too; nothing here ties the two.
    static constexpr auto arguments = std::tuple{argument<&A::org>("org"), argument<&A::project>("project")};
};

} // namespace brinkel
