/*
 * Checks kit::Crypto against known outputs and refusals: AES-128 in ECB mode with PKCS#7 padding,
 * sealing bound to a key and a context, strict base64, and digests with HMAC. fromHex builds the
 * byte fixtures from hex text, and results are compared as bytes or through Crypto::hex.
 */
#include "platform/foundation/Crypto.h"

#include <gtest/gtest.h>

namespace {
using kit::Crypto;

// Reads two hex digits per byte; with an odd length the last lone digit is dropped, since the loop
// needs a full pair.
kit::Data fromHex(const std::string& h) {
  kit::Data d;
  for (size_t i = 0; i + 1 < h.size(); i += 2) d.push_back(uint8_t(std::stoi(h.substr(i, 2), nullptr, 16)));
  return d;
}

TEST(CryptoTest, AesEcbMatchesTheStandardVectorAndPadsWithPkcs7) {
  auto key = fromHex("000102030405060708090a0b0c0d0e0f");
  auto plain = fromHex("00112233445566778899aabbccddeeff");
  auto c = Crypto::aes128EcbEncrypt(plain, key);
  ASSERT_TRUE(c);
  ASSERT_EQ(c->size(), 32u);  // a whole block of padding follows a full block
  EXPECT_EQ(Crypto::hex(kit::Data(c->begin(), c->begin() + 16)), "69c4e0d86a7b0430d8cdb78070b4c55a");
  EXPECT_EQ(Crypto::aes128EcbDecrypt(*c, key), plain);

  auto empty = Crypto::aes128EcbEncrypt({}, key);
  ASSERT_TRUE(empty);
  // With no input the cipher is one whole padding block of 16 bytes, whose base64 text is 24
  // characters: six groups of four, the last ending in padding.
  EXPECT_EQ(empty->size(), 16u);
  EXPECT_EQ(Crypto::base64Encode(*empty).size(), 24u);
  EXPECT_EQ(Crypto::aes128EcbDecrypt(*empty, key), kit::Data{});
}

TEST(CryptoTest, AesRefusesBadKeysLengthsAndPadding) {
  auto key = fromHex("000102030405060708090a0b0c0d0e0f");
  EXPECT_FALSE(Crypto::aes128EcbEncrypt({1}, kit::Data(15)));
  EXPECT_FALSE(Crypto::aes128EcbDecrypt(kit::Data(15), key));
  EXPECT_FALSE(Crypto::aes128EcbDecrypt({}, key));
  // A block whose deciphered last byte is not valid padding.
  auto raw = Crypto::aes128EcbEncrypt(kit::Data(16, 0), key);  // 16 zeros + padding block
  // The first block alone deciphers to sixteen zero bytes, and a last byte of 0 cannot be PKCS#7
  // padding, whose value runs from 1 to 16.
  EXPECT_FALSE(Crypto::aes128EcbDecrypt(kit::Data(raw->begin(), raw->begin() + 16), key));
}

// Sealed data opens only with its own key and context, and any change to it is caught.
TEST(CryptoTest, SealOpensOnlyWithItsKeyAndContextUnchanged) {
  const kit::Data key(32, 7), plain = Crypto::bytes("token-123");
  auto a = Crypto::seal(plain, key, "svc\nme"), b = Crypto::seal(plain, key, "svc\nme");
  ASSERT_TRUE(a && b);
  EXPECT_NE(*a, *b);  // a fresh nonce each time
  // A sealed text is 12 + text + 16 bytes, the nonce and tag named in the cases below: 37 bytes
  // for this 9-byte text.
  EXPECT_EQ(a->size(), 12 + plain.size() + 16);
  EXPECT_EQ(Crypto::open(*a, key, "svc\nme"), plain);
  EXPECT_EQ(Crypto::open(*Crypto::seal({}, key, ""), key, ""), kit::Data{});
  kit::Data flipped = *a;
  flipped[14] ^= 1;
  struct Case {
    const char* what;
    kit::Data sealed, key;
    std::string context;
  } refused[] = {
      {"another key", *a, kit::Data(32, 8), "svc\nme"},
      {"another context", *a, key, "svc\nyou"},
      {"a changed byte", flipped, key, "svc\nme"},
      {"cut short", kit::Data(a->begin(), a->end() - 1), key, "svc\nme"},
      {"shorter than nonce and tag", kit::Data(27), key, "svc\nme"},
      {"a key of the wrong size", *a, kit::Data(16, 7), "svc\nme"},
  };
  // Each case changes one thing from a good open; the 27-byte one is one short of 12 + 16, so not
  // even an empty text fits.
  for (const auto& c : refused) EXPECT_FALSE(Crypto::open(c.sealed, c.key, c.context)) << c.what;
  EXPECT_FALSE(Crypto::seal(plain, kit::Data(16, 7), ""));
}

TEST(CryptoTest, Base64FollowsRfc4648AndDecodesStrictly) {
  std::pair<const char*, const char*> vectors[] = {
      {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},        {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (auto [plain, coded] : vectors) {
    EXPECT_EQ(Crypto::base64Encode(std::string_view(plain)), coded);
    EXPECT_EQ(Crypto::base64Decode(coded), Crypto::bytes(plain));
  }
  EXPECT_EQ(Crypto::base64Encode(kit::Data{0xfb, 0xff}), "+/8=");
  // Refused, in order: a length not a multiple of four, padding before the end, three padding
  // signs, leftover bits set in the last character, a newline, a character outside the alphabet, a
  // space, and padding at the start.
  for (const char* bad : {"Zg=", "Zg==Zg==", "Z===", "Zh==", "Zm9v\n", "Zm9v!", "Zm 9", "=Zm9"})
    EXPECT_FALSE(Crypto::base64Decode(bad)) << bad;
}

TEST(CryptoTest, DigestsAndHmacMatchKnownValues) {
  EXPECT_EQ(Crypto::md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
  EXPECT_EQ(Crypto::sha1Hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
  EXPECT_EQ(Crypto::hex(Crypto::hmacSha1(Crypto::bytes("Jefe"),
                                         Crypto::bytes("what do ya want for nothing?"))),
            "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
}

}  // namespace
