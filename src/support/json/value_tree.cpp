#include "support/json/value_tree.hpp"

#include <string>
#include <vector>

namespace brinkel::json {
namespace {

using Json = nlohmann::json;

class TreeBuilder final : public nlohmann::json_sax<Json> {
public:
    explicit TreeBuilder(bool keep_big_integers) : keep_big_integers_(keep_big_integers) { }

    bool null() override { return add(Json(nullptr)); }
    bool boolean(bool value) override { return add(Json(value)); }
    bool number_integer(number_integer_t value) override { return add(Json(value)); }
    bool number_unsigned(number_unsigned_t value) override { return add(Json(value)); }
    bool number_float(number_float_t value, string_t const& literal) override
    {
        if (!keep_big_integers_ || literal.find_first_of(".eE") != string_t::npos)
            return add(Json(value));
        return add(Json::binary(std::vector<std::uint8_t>(literal.begin(), literal.end()), big_integer_subtype));
    }
    bool string(string_t& value) override { return add(Json(std::move(value))); }
    bool binary(binary_t& value) override { return add(Json::binary(std::move(value))); }

    bool start_object(std::size_t) override { return open(Json::object()); }
    bool key(string_t& name) override
    {
        key_ = std::move(name);
        return true;
    }
    bool end_object() override { return close(); }
    bool start_array(std::size_t) override { return open(Json::array()); }
    bool end_array() override { return close(); }

    bool parse_error(std::size_t, std::string const&, nlohmann::detail::exception const&) override
    {
        failed_ = true;
        return false;
    }

    std::optional<Json> result()
    {
        if (failed_ || !open_.empty())
            return std::nullopt;
        return std::move(root_);
    }

private:
    // Where the next value goes: the root, the end of the open array, or the open object
    // under the last key (a later duplicate wins, as the tree's own parser does).
    Json* place(Json value)
    {
        if (open_.empty()) {
            root_ = std::move(value);
            return &root_;
        }
        Json& container = *open_.back();
        if (container.is_array()) {
            container.push_back(std::move(value));
            return &container.back();
        }
        Json& slot = container[key_];
        slot = std::move(value);
        return &slot;
    }

    bool add(Json value)
    {
        place(std::move(value));
        return true;
    }

    bool open(Json container)
    {
        if (open_.size() == max_tree_depth) {
            failed_ = true;
            return false;
        }
        open_.push_back(place(std::move(container)));
        return true;
    }

    bool close()
    {
        open_.pop_back();
        return true;
    }

    Json root_;
    std::vector<Json*> open_;
    std::string key_;
    bool keep_big_integers_;
    bool failed_ = false;
};

// The tree's parser takes a NUL byte for the end of its input and stops there, so that
// whatever follows one would go unread even in its strict mode. No JSON text holds the byte
// itself: outside a string it is no white space, inside one it must be escaped.
bool holds_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

std::optional<nlohmann::json> parse_tree(std::string_view text, bool keep_big_integers)
{
    if (holds_nul(text))
        return std::nullopt;
    TreeBuilder builder(keep_big_integers);
    if (!Json::sax_parse(text, &builder, nlohmann::json::input_format_t::json, true))
        return std::nullopt;
    return builder.result();
}

} // namespace

std::optional<nlohmann::json> parse_value_tree(std::string_view text) { return parse_tree(text, true); }

std::optional<nlohmann::json> parse_json_document(std::string_view text) { return parse_tree(text, false); }

std::optional<std::string_view> big_integer_text(nlohmann::json const& value)
{
    if (!value.is_binary())
        return std::nullopt;
    auto const& bytes = value.get_binary();
    if (!bytes.has_subtype() || bytes.subtype() != big_integer_subtype)
        return std::nullopt;
    return std::string_view(reinterpret_cast<char const*>(bytes.data()), bytes.size());
}

} // namespace brinkel::json
