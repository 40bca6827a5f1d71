/*
 * Declares small records and, for each, a RecordTraits specialization that ties member pointers to
 * JSON keys and a Presence. The structs hold the in-class defaults, and the traits decide which
 * keys may be absent, so the two must be changed together. The order of a fields tuple is also the
 * order of the elements when a record is given as a JSON array. The traits sit in brinkel::json
 * because a template must be specialized in a namespace that encloses it, and before its first
 * use.
 */
#pragma once

// Records that exist only to exercise every rule of the reading engine.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "support/json/record.hpp"

namespace brinkel::json::testing {

struct Project {
    std::string id;
    std::string name;
};

enum class Color : std::uint8_t { red, green, deep_blue };

struct Profile {
    std::string id;
    std::string display_name;
    std::optional<std::string> public_alias;
    // Not zero, so a kept default can be told from a zeroed member: {"id":"x"} reads with count 7.
    std::uint32_t count = 7;
    std::vector<Project> projects;
    // Null leaves this empty, while {} or [] gives a Project with two empty strings, since both of
    // its fields are defaulted.
    std::optional<Project> project;
};

struct Preset {
    std::string alias;
    std::string name;
    std::string body;
};

struct Paint {
    Color color = Color::red;
    std::optional<Color> trim;
};

struct Widths {
    std::uint8_t u8 = 0;
    std::uint32_t u32 = 0;
    std::uint64_t u64 = 0;
    std::int8_t i8 = 0;
    std::int32_t i32 = 0;
    std::int64_t i64 = 0;
    double f64 = 0;
    bool flag = false;
};

// value takes a tree of whatever shape, but fields accepts only an object: null or [] there fails
// with "expected a map".
struct Raw {
    std::optional<nlohmann::json> value;
    ValueMap fields;
};

struct IdEntry {
    std::uint64_t id = 0;
};

} // namespace brinkel::json::testing

namespace brinkel::json {

template <>
struct EnumTraits<testing::Color> {
    // Keep the words in enumerator order: index 2, "deep_blue", belongs to Color::deep_blue.
    // Failure texts list them in this order too.
    static constexpr std::array<std::string_view, 3> words{"red", "green", "deep_blue"};
};
static_assert(one_word_per_enumerator<testing::Color>);

template <>
struct RecordTraits<testing::Project> {
    static constexpr std::string_view name = "Project";
    static constexpr auto fields = std::tuple{
        field<&testing::Project::id>("id", Presence::defaulted),
        field<&testing::Project::name>("name", Presence::defaulted),
    };
};

template <>
struct RecordTraits<testing::Profile> {
    static constexpr std::string_view name = "Profile";
    // The presences differ in array form. With ["x"], displayName takes its default, but
    // publicAlias, though optional, must have an element, so reading stops with "invalid length
    // 2". In object form an absent publicAlias is simply left empty.
    static constexpr auto fields = std::tuple{
        field<&testing::Profile::id>("id", Presence::required),
        field<&testing::Profile::display_name>("displayName", Presence::defaulted),
        field<&testing::Profile::public_alias>("publicAlias", Presence::optional),
        field<&testing::Profile::count>("count", Presence::defaulted),
        field<&testing::Profile::projects>("projects", Presence::defaulted),
        field<&testing::Profile::project>("project", Presence::defaulted),
    };
};

template <>
struct RecordTraits<testing::Preset> {
    static constexpr std::string_view name = "Preset";
    // Makes an extra key an error that lists the known fields; the other records here skip such
    // keys.
    static constexpr bool refuse_unknown_keys = true;
    static constexpr auto fields = std::tuple{
        field<&testing::Preset::alias>("alias", Presence::required),
        field<&testing::Preset::name>("name", Presence::required),
        field<&testing::Preset::body>("body", Presence::required),
    };
};

template <>
struct RecordTraits<testing::Paint> {
    static constexpr std::string_view name = "Paint";
    static constexpr auto fields = std::tuple{
        field<&testing::Paint::color>("color", Presence::required),
        field<&testing::Paint::trim>("trim", Presence::optional),
    };
};

template <>
struct RecordTraits<testing::Widths> {
    static constexpr std::string_view name = "Widths";
    // With all fields defaulted, a short array is enough: [200] sets u8 and leaves the rest at
    // zero.
    static constexpr auto fields = std::tuple{
        field<&testing::Widths::u8>("u8", Presence::defaulted),
        field<&testing::Widths::u32>("u32", Presence::defaulted),
        field<&testing::Widths::u64>("u64", Presence::defaulted),
        field<&testing::Widths::i8>("i8", Presence::defaulted),
        field<&testing::Widths::i32>("i32", Presence::defaulted),
        field<&testing::Widths::i64>("i64", Presence::defaulted),
        field<&testing::Widths::f64>("f64", Presence::defaulted),
        field<&testing::Widths::flag>("flag", Presence::defaulted),
    };
};

template <>
struct RecordTraits<testing::Raw> {
    static constexpr std::string_view name = "Raw";
    static constexpr auto fields = std::tuple{
        field<&testing::Raw::value>("value", Presence::defaulted),
        field<&testing::Raw::fields>("fields", Presence::defaulted),
    };
};

template <>
struct RecordTraits<testing::IdEntry> {
    static constexpr std::string_view name = "IdEntry";
    static constexpr auto fields = std::tuple{
        field<&testing::IdEntry::id>("id", Presence::required),
    };
};

} // namespace brinkel::json
