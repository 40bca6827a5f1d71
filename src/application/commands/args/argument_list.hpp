#pragma once

// A command's arguments are declared once, as data, in the order the command reads them:
//
//   struct PullRequestArgs { std::string org; std::string repo_id; std::uint32_t pr_id = 0; };
//   template <> struct brinkel::ArgumentTraits<PullRequestArgs> {
//       static constexpr auto arguments = std::tuple{
//           argument<&PullRequestArgs::org>("org"),
//           argument<&PullRequestArgs::repo_id>("repoId"),
//           argument<&PullRequestArgs::pr_id>("prId"),
//       };
//   };
//
// A member of type std::optional<T> is an optional argument (absent or null: none); every
// other member is required.

#include <array>
#include <optional>
#include <string_view>
#include <tuple>
#include <type_traits>

#include "application/commands/args/command_args.hpp"

namespace brinkel {

template <class Args>
struct ArgumentTraits; // specialised by every argument list

template <auto Member>
struct Argument {
    using member_type = typename json::member_pointer_traits<decltype(Member)>::member_type;
    static constexpr auto member = Member;

    std::string_view key;
};

template <auto Member>
constexpr Argument<Member> argument(std::string_view key)
{
    return {key};
}

namespace detail {

template <class T>
struct optional_argument : std::false_type { };
template <class T>
struct optional_argument<std::optional<T>> : std::true_type {
    using value_type = T;
};

template <class Args, class A>
bool read_argument(CommandArgs const& call, A const& argument, Args& args, std::optional<ArgumentFailure>& failure)
{
    using Member = typename A::member_type;
    auto value = [&] {
        if constexpr (optional_argument<Member>::value)
            return call.optional<typename optional_argument<Member>::value_type>(argument.key);
        else
            return call.required<Member>(argument.key);
    }();
    if (!value) {
        failure = std::move(value).error();
        return false;
    }
    args.*A::member = std::move(*value);
    return true;
}

} // namespace detail

// The keys of an argument list, in reading order.
template <class Args>
constexpr auto argument_keys()
{
    return std::apply([](auto const&... arguments) { return std::array<std::string_view, sizeof...(arguments)>{arguments.key...}; },
                      ArgumentTraits<Args>::arguments);
}

// Reads the arguments in declared order; the first that fails ends the reading.
template <class Args>
ArgResult<Args> read_command_args(CommandArgs const& call)
{
    if (call.probing()) {
        static constexpr auto keys = argument_keys<Args>();
        return std::unexpected(call.probed(keys));
    }
    Args args{};
    std::optional<ArgumentFailure> failure;
    std::apply([&](auto const&... arguments) { (detail::read_argument(call, arguments, args, failure) && ...); },
               ArgumentTraits<Args>::arguments);
    if (failure)
        return std::unexpected(std::move(*failure));
    return args;
}

} // namespace brinkel
