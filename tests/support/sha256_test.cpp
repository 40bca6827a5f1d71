/*
 * Checks SHA-256 digests against published vectors and the lower-case hex writer that prints them.
 * Each vector is computed both directly as hex and as raw bytes passed through the writer, so the
 * two paths must agree.
 */
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/hex.hpp"
#include "support/sha256.hpp"

namespace brinkel {
namespace {

TEST(Sha256, KnownVectors)
{
    struct Row {
        std::string input;
        std::string_view digest;
    };
    // The 56-byte message leaves no room for padding and length in its 64-byte block and needs a
    // second one. The million letters fill exactly 15,625 blocks, so their padding takes a block
    // of its own.
    Row const rows[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"The quick brown fox jumps over the lazy dog",
         "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592"},
        {std::string(1'000'000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (auto const& row : rows) {
        // Cut to 60 characters so that a failure does not print the million-letter input.
        SCOPED_TRACE(row.input.substr(0, 60));
        EXPECT_EQ(sha256_hex(row.input), row.digest);
        EXPECT_EQ(lower_hex(sha256(row.input)), row.digest);
    }
}

TEST(Sha256, BytesAndTextGiveTheSameDigest)
{
    std::vector<std::uint8_t> const bytes{'a', 'b', 'c', 0x00, 0xff};
    // The length is given because the text would otherwise end at the zero byte, after "abc".
    std::string const text("abc\0\xff", 5);
    EXPECT_EQ(sha256(bytes), sha256(text));
    EXPECT_EQ(sha256_hex(bytes), sha256_hex(text));
}

TEST(Hex, LowerCaseTwoDigitsPerByte)
{
    struct Row {
        std::vector<std::uint8_t> bytes;
        std::string_view hex;
    };
    Row const rows[] = {
        {{}, ""},
        {{0x00}, "00"},
        {{0x0f, 0xa0, 0xff, 0x7e}, "0fa0ff7e"},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.hex);
        EXPECT_EQ(lower_hex(row.bytes), row.hex);
    }
}

} // namespace
} // namespace brinkel
