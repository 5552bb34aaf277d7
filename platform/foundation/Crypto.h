// Ciphers, digests and Base64 on OpenSSL.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace kit {

struct Crypto {
  // AES-128 in ECB mode with PKCS#7 padding, no IV. The key must be 16 bytes; an empty
  // input enciphers to one padding block. Decipher answers nothing when the length or
  // the padding is wrong.
  static std::optional<Data> aes128EcbEncrypt(const Data& plain, const Data& key);
  static std::optional<Data> aes128EcbDecrypt(const Data& cipher, const Data& key);

  // Authenticated sealing for data kept at rest: AES-256-GCM under a 32-byte key with a
  // fresh random 12-byte nonce; the sealed form is nonce, cipher text and 16-byte tag.
  // `context` is bound to the result without being stored: open() answers nothing when
  // the key, the context or a single byte differs.
  static std::optional<Data> seal(const Data& plain, const Data& key, std::string_view context);
  static std::optional<Data> open(const Data& sealed, const Data& key, std::string_view context);

  // Base64 of RFC 4648: standard alphabet, '=' padding, no line breaks.
  static std::string base64Encode(const Data& bytes);
  static std::string base64Encode(std::string_view bytes);
  // Strict: any character outside the alphabet, whitespace, a length that is not a
  // multiple of 4 or misplaced padding answers nothing.
  static std::optional<Data> base64Decode(std::string_view text);

  static Data hmacSha1(const Data& key, const Data& message);
  static Data md5(const Data& bytes);
  static Data sha1(const Data& bytes);

  // Lower-case hex text of bytes, and the hex digests of text.
  static std::string hex(const Data& bytes);
  static std::string md5Hex(std::string_view text);
  static std::string sha1Hex(std::string_view text);

  // `count` bytes from the system's cryptographic random source; empty on failure.
  static Data randomBytes(size_t count);

  static Data bytes(std::string_view text) { return Data(text.begin(), text.end()); }
};

}  // namespace kit
