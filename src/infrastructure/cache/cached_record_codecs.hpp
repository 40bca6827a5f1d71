#pragma once

// The shape shared by every cached-record codec: a JSON document of cache rows in, domain
// records out (and back). A payload that does not read is absent, never an error; the
// row-to-domain mappings themselves cannot fail.

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "support/json/record.hpp"
#include "support/json/text_source.hpp"
#include "support/json/writer.hpp"

namespace brinkel::cache {

// Walks a JSON array of rows, handing each row's start to `read_one`. Rows of one list are
// alike in size: once the first is read, `reserve` learns about how many the payload holds,
// which spares the list its regrowth (bounded, for an odd first row).
template <class ReadOne, class Reserve>
bool walk_row_array(std::string_view payload, ReadOne&& read_one, Reserve&& reserve)
{
    json::TextSource source(payload);
    if (!source.begin_sequence("a sequence"))
        return false;
    for (bool first = true;; first = false) {
        int const more = source.next_element(first);
        if (more < 0)
            return false;
        if (more == 0)
            break;
        std::size_t const row_start = source.consumed();
        if (!read_one(source))
            return false;
        if (first) {
            std::size_t const row_bytes = std::max<std::size_t>(source.consumed() - row_start, 16);
            reserve(std::min<std::size_t>(payload.size() / row_bytes + 1, 8192));
        }
    }
    return source.end_array() && source.finish();
}

// Reads the array one row at a time and maps each row as soon as it is read, so no list
// of rows is built and moved; what it accepts is exactly what reading a list of Rec accepts.
template <class Rec, class ToDomain>
auto decode_row_list(std::string_view payload, ToDomain&& to_domain)
    -> std::optional<std::vector<std::invoke_result_t<ToDomain&, Rec&&>>>
{
    std::vector<std::invoke_result_t<ToDomain&, Rec&&>> values;
    bool const read = walk_row_array(
        payload,
        [&](json::TextSource& source) {
            Rec row{};
            if (!json::ValueReader<Rec>::read(source, row))
                return false;
            values.push_back(to_domain(std::move(row)));
            return true;
        },
        [&](std::size_t count) { values.reserve(count); });
    if (!read)
        return std::nullopt;
    return values;
}

// For a domain record declared in its row's own form: each row is read in place into the
// list, then `finish` applies what the row form leaves to the reader.
template <class Record, class Finish>
std::optional<std::vector<Record>> decode_record_list(std::string_view payload, Finish&& finish)
{
    std::vector<Record> values;
    bool const read = walk_row_array(
        payload,
        [&](json::TextSource& source) {
            Record& value = values.emplace_back();
            if (!json::ValueReader<Record>::read(source, value))
                return false;
            finish(value);
            return true;
        },
        [&](std::size_t count) { values.reserve(count); });
    if (!read)
        return std::nullopt;
    return values;
}

template <class Rec, class ToDomain>
auto decode_row(std::string_view payload, ToDomain&& to_domain) -> std::optional<std::invoke_result_t<ToDomain&, Rec&&>>
{
    auto row = json::read_json<Rec>(payload);
    if (!row)
        return std::nullopt;
    return to_domain(std::move(*row));
}

// Compact JSON, rows in the order of the values.
template <class Rec, class Domain, class ToRow>
std::optional<std::string> encode_row_list(std::span<Domain const> values, ToRow&& to_row)
{
    json::Writer out;
    out.begin_array();
    json::write_array_elements(out, values, [&](Domain const& value) { json::ValueWriter<Rec>::write(out, to_row(value)); });
    out.end_array();
    return out.take();
}

template <class Rec, class Domain, class ToRow>
std::optional<std::string> encode_row(Domain const& value, ToRow&& to_row)
{
    return json::write_json<Rec>(to_row(value));
}

} // namespace brinkel::cache
