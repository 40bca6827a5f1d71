#pragma once

// The lookup of inspect_pr_creation: a choice tagged by its `kind` member, beside which
// stand the chosen variant's own fields (only `id`). The other members are set aside
// while the tag is looked for, then read as the variant.

#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "domain/enum_words.hpp"
#include "support/json/record.hpp"

namespace brinkel {

enum class PrCreationLookupKind : std::uint8_t { readiness, attempt };

struct PrCreationLookupDto {
    PrCreationLookupKind kind = PrCreationLookupKind::readiness;
    std::string id; // a readiness identifier or an attempt identifier, as `kind` says

    bool operator==(PrCreationLookupDto const&) const = default;
};

// Reads the variant's fields from what stood beside the tag: an object of the other
// members, or an array of the elements after the tag. The failure is the reason text.
std::expected<std::string, std::string> read_pr_creation_lookup_id(PrCreationLookupKind kind,
                                                                   nlohmann::json const& fields);

} // namespace brinkel

namespace brinkel::json {

template <>
struct EnumTraits<PrCreationLookupKind> {
    static constexpr std::array<std::string_view, 2> words{"readiness", "attempt"};
};
static_assert(one_word_per_enumerator<PrCreationLookupKind>);

template <>
struct ValueReader<PrCreationLookupDto> {
    template <class Source>
    static bool read(Source& source, PrCreationLookupDto& out)
    {
        switch (source.begin_record("internally tagged enum PrCreationLookupDto")) {
        case Shape::object:
            return read_object(source, out);
        case Shape::array:
            return read_array(source, out);
        case Shape::failed:
            break;
        }
        return false;
    }

private:
    template <class Source>
    static bool read_tag(Source& source, PrCreationLookupKind& kind)
    {
        std::string_view word;
        if (!source.read_string_view(word, "variant identifier"))
            return false;
        auto found = find_word<PrCreationLookupKind>(word);
        if (!found)
            return source.fail_value(unknown_word_message(word, EnumTraits<PrCreationLookupKind>::words));
        kind = *found;
        return true;
    }

    template <class Source>
    static bool read_object(Source& source, PrCreationLookupDto& out)
    {
        std::optional<PrCreationLookupKind> kind;
        nlohmann::json fields = nlohmann::json::object();
        for (bool first = true;; first = false) {
            std::string_view key_view;
            int more = source.next_key(key_view, first);
            if (more < 0)
                return false;
            if (more == 0)
                break;
            std::string key(key_view); // the view ends with the next string read
            if (!source.member_colon())
                return false;
            if (key == "kind") {
                if (kind)
                    return source.fail_in_object("duplicate field `kind`", false);
                if (!read_tag(source, kind.emplace()))
                    return false;
                continue;
            }
            nlohmann::json value;
            if (!source.read_value(value))
                return false;
            fields[key] = std::move(value);
        }
        if (!kind)
            return source.fail_in_object("missing field `kind`", true);
        return source.end_object() && read_variant(source, *kind, fields, out);
    }

    template <class Source>
    static bool read_array(Source& source, PrCreationLookupDto& out)
    {
        int more = source.next_element(true);
        if (more < 0)
            return false;
        if (more == 0)
            return source.fail_in_array("missing field `kind`");
        PrCreationLookupKind kind{};
        if (!read_tag(source, kind))
            return false;
        nlohmann::json fields = nlohmann::json::array();
        while ((more = source.next_element(false)) > 0) {
            if (!source.read_value(fields.emplace_back()))
                return false;
        }
        return more == 0 && source.end_array() && read_variant(source, kind, fields, out);
    }

    template <class Source>
    static bool read_variant(Source& source, PrCreationLookupKind kind, nlohmann::json const& fields,
                             PrCreationLookupDto& out)
    {
        auto id = read_pr_creation_lookup_id(kind, fields);
        if (!id)
            return source.fail_value(std::move(id).error());
        out.kind = kind;
        out.id = std::move(*id);
        return true;
    }
};

} // namespace brinkel::json
