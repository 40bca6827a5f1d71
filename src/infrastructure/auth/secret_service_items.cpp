/*
 * Reads, writes and removes keyring items through libsecret's blocking calls. Each operation
 * copies the target name, passes it with the shared schema, and checks the GError before looking
 * at the result. Errors and secret values are held by owning handles, so every return path frees
 * them.
 */
#include "infrastructure/auth/secret_service_items.hpp"

#include <memory>
#include <string>

#include <libsecret/secret.h>

#include "infrastructure/auth/credential_errors.hpp"
#include "support/utf8.hpp"

namespace brinkel::auth {
namespace {

constexpr char const* target_attribute = "target";

SecretSchema const* credential_schema()
{
    // Built once, on the first call, and kept for the whole run, so the returned pointer stays
    // valid.
    static SecretSchema const schema = [] {
        SecretSchema built{};
        built.name = "com.brinkel.Credential";
        built.flags = SECRET_SCHEMA_NONE;
        built.attributes[0].name = target_attribute;
        built.attributes[0].type = SECRET_SCHEMA_ATTRIBUTE_STRING;
        return built; // the zeroed attribute after it ends the list
    }();
    return &schema;
}

struct ErrorDeleter {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorHandle = std::unique_ptr<GError, ErrorDeleter>;

struct ValueDeleter {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using ValueHandle = std::unique_ptr<SecretValue, ValueDeleter>;

// Takes ownership of `raw_error` and frees it on return, so callers must not touch it afterwards.
// Null is accepted and gives the fallback text.
AppError failure_of(GError* raw_error)
{
    ErrorHandle const error(raw_error);
    return keyring_failure(error && error->message ? error->message : "the Secret Service gave no description");
}

} // namespace

Result<std::optional<std::string>> SecretServiceItems::get_item(std::string_view target_name)
{
    // A string_view need not end in a zero byte, which the C calls rely on.
    std::string const target(target_name);
    GError* error = nullptr;
    // The attributes are variable arguments, name then value, and the last nullptr ends the list.
    ValueHandle const value(secret_password_lookup_binary_sync(credential_schema(), nullptr, &error, target_attribute,
                                                               target.c_str(), nullptr));
    if (error)
        return std::unexpected(failure_of(error));
    // Null without an error means no item matched, which is an empty result and not a failure.
    if (!value)
        return std::optional<std::string>{};
    gsize length = 0;
    // The bytes belong to `value`, so they are copied into `text` before the handle releases them.
    gchar const* bytes = secret_value_get(value.get(), &length);
    std::string text(bytes ? bytes : "", bytes ? length : 0);
    // An item written by another program may hold anything.
    if (!is_valid_utf8(text))
        return std::unexpected(keyring_failure("the stored item is not valid UTF-8 text"));
    return std::optional<std::string>{std::move(text)};
}

Status SecretServiceItems::set_item(std::string_view target_name, std::string_view value)
{
    std::string const target(target_name);
    // The size is passed explicitly, so the value needs no terminator and may contain zero bytes.
    ValueHandle const secret(secret_value_new(value.data(), static_cast<gssize>(value.size()), "text/plain"));
    GError* error = nullptr;
    // The target is given twice: as the item's visible label and as the attribute by which
    // get_item and delete_item find it.
    gboolean const stored = secret_password_store_binary_sync(credential_schema(), SECRET_COLLECTION_DEFAULT,
                                                              target.c_str(), secret.get(), nullptr, &error,
                                                              target_attribute, target.c_str(), nullptr);
    // False without an error is a failure too, and failure_of then reports its fallback text.
    if (error || !stored)
        return std::unexpected(failure_of(error));
    return {};
}

Status SecretServiceItems::delete_item(std::string_view target_name)
{
    std::string const target(target_name);
    GError* error = nullptr;
    // False without an error means there was nothing to remove.
    (void)secret_password_clear_sync(credential_schema(), nullptr, &error, target_attribute, target.c_str(), nullptr);
    if (error)
        return std::unexpected(failure_of(error));
    return {};
}

} // namespace brinkel::auth
