/*
 * Enciphers and deciphers token text with AES-128 in ECB mode, using the configured key text and
 * wrapping the bytes in Base64. Deciphered bytes must pass a UTF-8 check before they are returned
 * as text.
 */
#include "app/base/EncryptUtil.h"

#include <cstring>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Crypto.h"
#include "platform/foundation/Log.h"

namespace {

// Rejects stray continuation bytes, lead bytes from F8 up, truncated sequences, overlong forms,
// surrogates and anything above U+10FFFF. C3 A9 gives E9 and passes; C1 81 gives 41, below 0x80,
// and fails.
bool isUtf8(const kit::Data& b) {
  for (size_t i = 0; i < b.size();) {
    uint8_t c = b[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    int n;
    uint32_t cp, least;
    if ((c & 0xE0) == 0xC0) {
      n = 1, cp = c & 0x1F, least = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      n = 2, cp = c & 0x0F, least = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      n = 3, cp = c & 0x07, least = 0x10000;
    } else {
      return false;
    }
    // The last continuation byte, at i + n, must lie inside the data.
    if (i + n >= b.size()) return false;
    for (int k = 1; k <= n; ++k) {
      if ((b[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b[i + k] & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n + 1;
  }
  return true;
}

}  // namespace

std::string EncryptUtil::keyText() { return kit::Bundle::infoString("TokenCipherKey"); }

std::optional<kit::Data> EncryptUtil::encryptEncryptOrDecryptKey(const kit::Data& input,
                                                                 int operation,
                                                                 const std::string& key) {
  // The key text as a C string in a zeroed 32-byte buffer; AES-128 uses its first half.
  char buffer[33] = {};
  // strncpy stops at the text's end, so a key text shorter than 16 leaves zero bytes in the key.
  std::strncpy(buffer, key.c_str(), 32);
  kit::Data aesKey(buffer, buffer + 16);
  if (operation == 0) return kit::Crypto::aes128EcbEncrypt(input, aesKey);
  if (operation == 1) return kit::Crypto::aes128EcbDecrypt(input, aesKey);
  return std::nullopt;
}

std::string EncryptUtil::encryptWithText(const std::string& text) {
  std::string key = keyText();
  // A missing key gives the empty string rather than enciphered bytes.
  if (key.empty()) {
    KIT_LOGE("token cipher: no key configured, the token is not stored");
    return {};
  }
  auto out = encryptEncryptOrDecryptKey(kit::Crypto::bytes(text), 0, key);
  return out ? kit::Crypto::base64Encode(*out) : std::string();
}

std::optional<std::string> EncryptUtil::decryptWithText(const std::string& text) {
  std::string key = keyText();
  // Here a missing key gives the empty text, not an absent value.
  if (key.empty()) {
    KIT_LOGE("token cipher: no key configured, the token cannot be read");
    return std::string();
  }
  auto raw = kit::Crypto::base64Decode(text);
  if (!raw) return std::string();
  auto plain = encryptEncryptOrDecryptKey(*raw, 1, key);
  if (!plain) return std::string();
  // An absent value means deciphering worked but the bytes are not text; the empty text covers the
  // other failures.
  if (!isUtf8(*plain)) return std::nullopt;
  return std::string(plain->begin(), plain->end());
}
