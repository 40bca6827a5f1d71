/*
 * Turns a sign-in into JSON tagged with a kind word, and back. Writing checks the text of the held
 * variant and copies it into a flat form. Reading takes two passes: peek_kind finds the kind word,
 * then the matching form is read from the start of the same text. The peek only selects the form;
 * the full read decides whether the record is accepted.
 */
#include "infrastructure/auth/stored_credential.hpp"

#include <tuple>

#include "domain/enum_words.hpp"
#include "support/json/record.hpp"
#include "support/json/text_source.hpp"
#include "support/json/writer.hpp"
#include "support/utf8.hpp"

namespace brinkel::auth {
namespace {

// The stored forms carry the kind word as their first field, so the object form may place
// it anywhere while the array form must open with it, and a repeated "kind" is refused like
// any repeated member.
struct PatForm {
    std::string kind;
    std::string pat;
};

// Filled by position in write_stored_credential. Several neighbours are strings, so swapping two
// members here would still compile and store values under the wrong keys.
struct EntraForm {
    std::string kind;
    std::string access_token;
    std::uint64_t expires_at_epoch = 0;
    std::optional<std::string> refresh_token;
    std::string tenant;
    std::string method;
};

} // namespace
} // namespace brinkel::auth

namespace brinkel::json {

// A specialisation must live in the namespace of its template, so brinkel::auth is closed above
// and opened again below.
template <>
struct RecordTraits<auth::PatForm> {
    static constexpr std::string_view name = "StoredCredential::Pat";
    static constexpr auto fields = std::tuple{
        field<&auth::PatForm::kind>("kind", Presence::required),
        field<&auth::PatForm::pat>("pat", Presence::required),
    };
};

template <>
struct RecordTraits<auth::EntraForm> {
    static constexpr std::string_view name = "StoredCredential::Entra";
    static constexpr auto fields = std::tuple{
        field<&auth::EntraForm::kind>("kind", Presence::required),
        field<&auth::EntraForm::access_token>("access_token", Presence::required),
        field<&auth::EntraForm::expires_at_epoch>("expires_at_epoch", Presence::required),
        field<&auth::EntraForm::refresh_token>("refresh_token", Presence::optional),
        field<&auth::EntraForm::tenant>("tenant", Presence::required),
        field<&auth::EntraForm::method>("method", Presence::required),
    };
};

} // namespace brinkel::json

namespace brinkel::auth {
namespace {

// The kind word of an object (its first "kind" member) or of an array (its first element).
// Everything else is judged by the variant's own read that follows.
std::optional<std::string> peek_kind(std::string_view text)
{
    // Works on its own source, so the full read that follows starts again at the first byte.
    json::TextSource source(text);
    std::string kind;
    switch (source.begin_record("a stored credential")) {
    case json::Shape::object:
        for (bool first = true;; first = false) {
            std::string_view key;
            // The end of the object and a failed read are treated alike: no kind was found.
            if (source.next_key(key, first) <= 0 || !source.member_colon())
                return std::nullopt;
            if (key == "kind")
                return source.read_string(kind, "a string") ? std::optional<std::string>(std::move(kind)) : std::nullopt;
            // Steps over the value of another member to reach the next key. In
            // {"pat":"x","kind":"pat"} the "x" is skipped and the second round returns "pat".
            if (!source.skip_value())
                return std::nullopt;
        }
    case json::Shape::array:
        // In ["pat","x"] the word must be the very first element; an empty array, or one that
        // opens with something other than a string, has no kind.
        if (source.next_element(true) <= 0 || !source.read_string(kind, "a string"))
            return std::nullopt;
        return kind;
    case json::Shape::failed:
        break;
    }
    return std::nullopt;
}

bool all_text(std::initializer_list<std::string_view> texts)
{
    for (auto const text : texts) {
        if (!is_valid_utf8(text))
            return false;
    }
    return true;
}

} // namespace

Result<std::string> write_stored_credential(StoredCredential const& credential)
{
    // A null pointer here means the other of the two alternatives, so the std::get below finds its
    // type.
    if (auto const* pat = std::get_if<StoredCredential::Pat>(&credential.value)) {
        if (!all_text({pat->pat}))
            return std::unexpected(AppError::internal("the personal access token is not valid UTF-8 text"));
        // The word comes from word_of, which the reader compares against as well, so both sides
        // change together.
        return json::write_json(PatForm{std::string(word_of(CredentialKind::pat)), pat->pat});
    }
    auto const& entra = std::get<StoredCredential::Entra>(credential.value);
    // The views are used only during the call, so the temporary string that value_or returns lives
    // long enough.
    if (!all_text({entra.access_token, entra.refresh_token.value_or(""), entra.tenant, entra.method}))
        return std::unexpected(AppError::internal("the Entra session holds text that is not valid UTF-8"));
    return json::write_json(EntraForm{std::string(word_of(CredentialKind::entra)), entra.access_token,
                                      entra.expires_at_epoch, entra.refresh_token, entra.tenant, entra.method});
}

std::optional<StoredCredential> read_stored_credential(std::string_view text)
{
    auto const kind = peek_kind(text);
    if (!kind)
        return std::nullopt;
    if (*kind == word_of(CredentialKind::pat)) {
        auto form = json::read_record<PatForm>(text);
        // PatForm takes whatever string stands under "kind", so the word is compared again with
        // the one that chose this form.
        if (!form || form->kind != *kind)
            return std::nullopt;
        return StoredCredential{StoredCredential::Pat{std::move(form->pat)}};
    }
    if (*kind == word_of(CredentialKind::entra)) {
        auto form = json::read_record<EntraForm>(text);
        if (!form || form->kind != *kind)
            return std::nullopt;
        // Also filled by position: the order must follow the members of StoredCredential::Entra.
        return StoredCredential{StoredCredential::Entra{std::move(form->access_token), form->expires_at_epoch,
                                                        std::move(form->refresh_token), std::move(form->tenant),
                                                        std::move(form->method)}};
    }
    // An unknown kind word gives none, as malformed text does.
    return std::nullopt;
}

} // namespace brinkel::auth
