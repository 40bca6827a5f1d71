#pragma once

// The personalization member of settings.json. The file's copy is read leniently: every
// member that is missing or damaged falls back to its own default, and nothing in it can
// fail the file. The strict reading declared below serves values sent by the front end.

#include <cstdint>

#include <nlohmann/json.hpp>

#include "domain/stored_personalization.hpp"
#include "support/json/record.hpp"

namespace brinkel::cache {

// Any JSON value in; a value that is not an object gives all five defaults.
StoredPersonalization deserialize_personalization_pref(nlohmann::json const& value);

// Field reader for the file: takes the member as one well-formed value of any shape.
struct LenientPersonalization {
    template <class Source>
    static bool read(Source& source, StoredPersonalization& out)
    {
        nlohmann::json value;
        if (!source.read_value(value))
            return false;
        out = deserialize_personalization_pref(value);
        return true;
    }
};

} // namespace brinkel::cache

namespace brinkel::json {

template <>
struct RecordTraits<StoredPersonalization> {
    using R = StoredPersonalization;
    static constexpr std::string_view name = "PersonalizationPreference";
    static constexpr auto fields = std::tuple{
        field<&R::locale>("locale", Presence::defaulted),
        field<&R::theme>("theme", Presence::defaulted),
        field<&R::editor_font>("editorFont", Presence::defaulted),
        field<&R::editor_font_size_px>("editorFontSizePx", Presence::defaulted),
        field<&R::editor_line_height>("editorLineHeight", Presence::defaulted),
    };
};

} // namespace brinkel::json
