/*
 * Holds the parsed catalogs as function-local statics, so references to them stay valid until the
 * process exits.
 */
#include "infrastructure/localization/catalogs.hpp"

#include "infrastructure/localization/catalog_documents.hpp"

namespace brinkel::localization {

TextCatalog const& english_catalog()
{
    static TextCatalog const catalog = validated_catalog(english_catalog_document(), "validated English catalog");
    return catalog;
}

TextCatalog const& korean_catalog()
{
    static TextCatalog const catalog = validated_catalog(korean_catalog_document(), "validated Korean catalog");
    return catalog;
}

TextCatalog const& catalog_for(std::string_view locale)
{
    // An exact match: "ko_KR" would get English, so locales must be resolved to "ko" or "en"
    // beforehand.
    return locale == "ko" ? korean_catalog() : english_catalog();
}

} // namespace brinkel::localization
