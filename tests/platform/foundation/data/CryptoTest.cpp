#include "platform/foundation/Crypto.h"

#include <gtest/gtest.h>

namespace {
using kit::Crypto;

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
  EXPECT_FALSE(Crypto::aes128EcbDecrypt(kit::Data(raw->begin(), raw->begin() + 16), key));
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
