#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace brinkel::auth {

// The Azure DevOps resource's default scope, then the one that asks for a refresh token.
inline constexpr std::string_view entra_devops_scope =
    "499b84ac-1321-427f-aa17-267ca6975798/.default offline_access";

// A token answer is a few kilobytes; one past this is cut (and then fails to read) rather than
// read whole, and its error body is never built into a tree of more than a bounded size.
inline constexpr std::size_t token_answer_limit = 1024 * 1024;

// `authority` is the identity platform's base address without a trailing "/"
// (http::service_endpoints().authority); the tenant stands in both paths.
std::string entra_authorize_address(std::string_view authority, std::string_view tenant);
std::string entra_token_address(std::string_view authority, std::string_view tenant);

} // namespace brinkel::auth
