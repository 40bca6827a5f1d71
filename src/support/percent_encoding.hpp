#pragma once

// Percent-encoding (RFC 3986, section 2.1) with the set of bytes left as they are chosen by
// the caller: a path segment, a query and a form body each keep a different set.

#include <array>
#include <string>
#include <string_view>

namespace brinkel {

class KeptBytes {
public:
    // The ASCII letters and digits, plus each byte of `marks`.
    static constexpr KeptBytes alphanumerics_and(std::string_view marks)
    {
        KeptBytes set;
        for (int c = 0; c < 256; ++c)
            set.kept_[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        for (char const mark : marks)
            set.kept_[static_cast<unsigned char>(mark)] = true;
        return set;
    }

    constexpr bool contains(char byte) const { return kept_[static_cast<unsigned char>(byte)]; }

private:
    std::array<bool, 256> kept_{};
};

// RFC 3986's unreserved characters.
inline constexpr KeptBytes unreserved_bytes = KeptBytes::alphanumerics_and("-._~");

// Every byte outside `kept` as "%" and two upper-case hex digits.
void append_percent_encoded(std::string& out, std::string_view text, KeptBytes const& kept);
std::string percent_encode(std::string_view text, KeptBytes const& kept);

// The application/x-www-form-urlencoded serializer's form of one name or value: letters,
// digits and "*-._" stay, a space becomes "+", every other byte is percent-encoded.
void append_form_encoded(std::string& out, std::string_view text);

} // namespace brinkel
