// The token cipher of the settings store: AES-128 (ECB, PKCS#7, no IV) as Base64 text.
// The key text is the configuration value "TokenCipherKey" of the Info dictionary (an
// 18-character text whose first 16 bytes are the AES key); archives written with one
// key text can only be read with the same text. The key is never logged.
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Value.h"

class EncryptUtil {
 public:
  // The UTF-8 bytes of the text enciphered, as Base64 (the empty text gives one padding
  // block, 24 characters). Empty when no key is configured.
  static std::string encryptWithText(const std::string& text);
  // Base64-decodes and deciphers. Input that cannot be decoded or deciphered gives the
  // empty text; deciphered bytes that are not UTF-8 give no value.
  static std::optional<std::string> decryptWithText(const std::string& text);

  // The cipher itself: operation 0 enciphers, 1 deciphers; the key text is taken as a
  // C string of at most 32 characters in a zeroed buffer whose first 16 bytes are the
  // AES key. No value when the operation fails.
  static std::optional<kit::Data> encryptEncryptOrDecryptKey(const kit::Data& input, int operation,
                                                             const std::string& key);

  // The configured key text (Info "TokenCipherKey"); empty when missing.
  static std::string keyText();
};
