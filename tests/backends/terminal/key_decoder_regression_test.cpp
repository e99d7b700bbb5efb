#include <gtest/gtest.h>

#include "backends/terminal/key_decoder.hpp"

namespace kax {
namespace {

// A parameter too long for an int once overflowed while it was read.
TEST(KeyDecoderRegression, HugeParameterIsReadWithoutOverflow) {
    const std::string bytes = "\x1b[88888888888888888888;5D\x1b[3~x";
    KeyDecoder decoder;
    std::vector<KeyOutput> out;
    decode_bytes(decoder, std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
                 out);
    ASSERT_FALSE(out.empty());
    ASSERT_TRUE(out.back().stroke);
    EXPECT_EQ(out.back().stroke->character, 'x');
    EXPECT_FALSE(decoder_waiting(decoder));
}

}  // namespace
}  // namespace kax
