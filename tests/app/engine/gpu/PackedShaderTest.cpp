/*
 * Tests the packed form of shader source. packShaderString writes a prefix, the byte length, a
 * separator and then separator-delimited decimal words. unpackShaderString and both GlintFilter
 * entry points must restore the exact bytes, must return nothing for plain text, and must reject
 * and log bad input. The last test draws the passthrough shader once from plain source and once
 * from packed source and expects the same pixels.
 */
#include <gtest/gtest.h>

#include "app/engine/gpu/GlintFilter.h"
#include "app/engine/gpu/GlintPicture.h"
#include "app/engine/gpu/GlintShaders.h"
#include "tests/app/engine/gpu/GpuTestSupport.h"
#include "tests/support/TestEnv.h"

namespace {

class PackedShaderTest : public kit_test::KitTest {};

TEST_F(PackedShaderTest, RoundTripsEveryLengthAroundTheWordSize) {
  // Bytes with the high bit set make negative words.
  const std::string source = "a\xff\x80z\x01~\xfe\x7f\x90";
  // Lengths 1 to 9 cover one to three four-byte words, with tails of zero to three bytes, so every
  // partial last word is packed at least once.
  for (size_t length = 1; length <= 9; ++length) {
    std::string text = source.substr(0, length);
    std::string packed = packShaderString(text);
    // rfind at position 0 tests for a prefix: the packed text must begin with the prefix, the
    // decimal length and a separator.
    ASSERT_EQ(packed.rfind("zud" + std::to_string(length) + "x", 0), 0u) << packed;
    std::optional<std::string> unpacked = GlintFilter::encryptionNSString(packed);
    ASSERT_TRUE(unpacked) << packed;
    EXPECT_EQ(*unpacked, text) << "length " << length;
    EXPECT_EQ(unpacked->size(), length);
    // The C-string entry point must give the same optional result as the std::string one.
    EXPECT_EQ(GlintFilter::encryption(packed.c_str()), unpacked);
  }
}

TEST_F(PackedShaderTest, KnownWordsDecodeLeastSignificantByteFirst) {
  // "abcde": 0x64636261 = 1684234849, then "e" = 101.
  EXPECT_EQ(unpackShaderString("zud5x1684234849x101x"), "abcde");
  // Trailing digits after the last separator and surplus words are ignored.
  EXPECT_EQ(unpackShaderString("zud1x65x66x999"), "A");
  // The same 32 bits spelt unsigned are accepted.
  EXPECT_EQ(unpackShaderString("zud1x4294967105x"), "A");
}

TEST_F(PackedShaderTest, PlainTextPassesThroughUnchanged) {
  for (const char* plain : {"", "zu", "void main() {}", kGlintPassthroughFragmentShaderString}) {
    EXPECT_FALSE(GlintFilter::encryptionNSString(plain)) << plain;
  }
  // A null pointer is handled like plain text and gives no unpacked result.
  EXPECT_FALSE(GlintFilter::encryption(nullptr));
}

TEST_F(PackedShaderTest, MalformedPackedStringsAreRejectedAndLogged) {
  for (const char* bad : {"zud", "zudx", "zud5", "zud5x", "zud5x1684234849x", "zud-1x",
                          "zud4x12a4x", "zud4x99999999999x", "zud99999999999x1x",
                          "zud4x-3000000000x", "zud4x--1x"}) {
    EXPECT_FALSE(unpackShaderString(bad)) << bad;
  }
  // Each rejection above is expected to have written this message to the captured log.
  EXPECT_TRUE(logContains("malformed packed shader string"));
}

TEST_F(PackedShaderTest, APackedFragmentShaderRendersLikeItsPlainText) {
  auto plain = std::make_shared<GlintFilter>(kGlintPassthroughFragmentShaderString);
  auto packed = std::make_shared<GlintFilter>(packShaderString(kGlintPassthroughFragmentShaderString));
  kit::Image input = gpu_test::pattern(3, 2);
  // Both filters get the same input size, so only the shader source differs between the two
  // renders.
  for (auto& filter : {plain, packed}) filter->setInputSize({2, 3});
  kit::Image a = plain->imageByFilteringImage(input);
  kit::Image b = packed->imageByFilteringImage(input);
  ASSERT_FALSE(a.isEmpty());
  EXPECT_EQ(a.toBytes(kit::PixelLayout::RGBA), b.toBytes(kit::PixelLayout::RGBA));
}

}  // namespace
