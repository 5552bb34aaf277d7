/*
 * Wraps OpenSSL for AES-128-ECB with padding, MD5 and SHA-1 digests, HMAC-SHA1 and random bytes,
 * and adds its own strict Base64 and lower-case hex. seal and open form a pair over AES-256-GCM:
 * seal writes nonce, ciphertext and tag into one buffer and binds the context string as associated
 * data, and open accepts only that layout with the same key and context. Failures come back as
 * nullopt or empty data.
 */
#include "platform/foundation/Crypto.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <memory>

namespace kit {
namespace {

struct CtxFree {
  void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

// Needs a 16-byte key, and ciphertext must be a non-empty multiple of 16. With padding on,
// encryption adds 1 to 16 bytes (20 bytes become 32, and 32 become 48), which is why out has 16
// spare bytes before being trimmed to n + tail.
std::optional<Data> aes(const Data& in, const Data& key, bool encrypt) {
  if (key.size() != 16) return std::nullopt;
  if (!encrypt && (in.empty() || in.size() % 16 != 0)) return std::nullopt;
  std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
  if (!ctx ||
      EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, key.data(), nullptr,
                        encrypt ? 1 : 0) != 1)
    return std::nullopt;
  EVP_CIPHER_CTX_set_padding(ctx.get(), 1);
  Data out(in.size() + 16);
  int n = 0, tail = 0;
  if (EVP_CipherUpdate(ctx.get(), out.data(), &n, in.data(), int(in.size())) != 1)
    return std::nullopt;
  // On decryption, padding that does not check out fails here and gives nullopt.
  if (EVP_CipherFinal_ex(ctx.get(), out.data() + n, &tail) != 1) return std::nullopt;
  out.resize(size_t(n + tail));
  return out;
}

Data digest(const EVP_MD* md, const Data& bytes) {
  unsigned char buf[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_Digest(bytes.data(), bytes.size(), buf, &len, md, nullptr);
  return Data(buf, buf + len);
}

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int sextet(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

}  // namespace

std::optional<Data> Crypto::aes128EcbEncrypt(const Data& plain, const Data& key) {
  return aes(plain, key, true);
}

std::optional<Data> Crypto::aes128EcbDecrypt(const Data& cipher, const Data& key) {
  return aes(cipher, key, false);
}

std::string Crypto::base64Encode(const Data& b) {
  std::string out;
  out.reserve((b.size() + 2) / 3 * 4);
  size_t i = 0;
  // Whole 3-byte groups first; a tail of one or two bytes gets "==" or "=", so "Ma" encodes to
  // "TWE=".
  for (; i + 2 < b.size(); i += 3) {
    uint32_t v = (b[i] << 16) | (b[i + 1] << 8) | b[i + 2];
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += kAlphabet[v & 63];
  }
  if (i + 1 == b.size()) {
    uint32_t v = b[i] << 16;
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == b.size()) {
    uint32_t v = (b[i] << 16) | (b[i + 1] << 8);
    out += kAlphabet[v >> 18];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

std::string Crypto::base64Encode(std::string_view bytes) { return base64Encode(Crypto::bytes(bytes)); }

std::optional<Data> Crypto::base64Decode(std::string_view t) {
  // Only whole 4-character groups are accepted; empty text gives empty data.
  if (t.size() % 4 != 0) return std::nullopt;
  Data out;
  out.reserve(t.size() / 4 * 3);
  for (size_t i = 0; i < t.size(); i += 4) {
    bool last = i + 4 == t.size();
    int pad = 0;
    // Padding counts only in the last group: pad is 1 when it ends in one '=' and 2 when it ends
    // in two, and an '=' anywhere else fails in sextet.
    if (last) pad = (t[i + 3] == '=') + (t[i + 2] == '=' && t[i + 3] == '=');
    int s[4];
    for (int k = 0; k < 4 - pad; ++k)
      if ((s[k] = sextet(t[i + k])) < 0) return std::nullopt;
    for (int k = 4 - pad; k < 4; ++k) s[k] = 0;
    uint32_t v = (s[0] << 18) | (s[1] << 12) | (s[2] << 6) | s[3];
    // Bits below the last whole byte must be zero in canonical Base64.
    if ((pad == 1 && (v & 0xFF)) || (pad == 2 && (v & 0xFFFF))) return std::nullopt;
    out.push_back(uint8_t(v >> 16));
    if (pad < 2) out.push_back(uint8_t(v >> 8));
    if (pad < 1) out.push_back(uint8_t(v));
  }
  return out;
}

Data Crypto::hmacSha1(const Data& key, const Data& message) {
  unsigned char buf[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  HMAC(EVP_sha1(), key.data(), int(key.size()), message.data(), message.size(), buf, &len);
  return Data(buf, buf + len);
}

Data Crypto::md5(const Data& bytes) { return digest(EVP_md5(), bytes); }
Data Crypto::sha1(const Data& bytes) { return digest(EVP_sha1(), bytes); }

std::string Crypto::hex(const Data& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

std::string Crypto::md5Hex(std::string_view text) { return hex(md5(bytes(text))); }
std::string Crypto::sha1Hex(std::string_view text) { return hex(sha1(bytes(text))); }

namespace {
constexpr size_t kNonceBytes = 12, kTagBytes = 16;
}  // namespace

std::optional<Data> Crypto::seal(const Data& plain, const Data& key, std::string_view context) {
  // The 12-byte nonce is fresh per call; randomBytes gives empty data on failure, which the size
  // check turns into nullopt.
  Data nonce = randomBytes(kNonceBytes);
  if (key.size() != 32 || nonce.size() != kNonceBytes) return std::nullopt;
  std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
  // Layout: 12 nonce bytes, then the ciphertext (as long as the plain text in GCM), then the
  // 16-byte tag, so 5 plain bytes give 33.
  Data out(kNonceBytes + plain.size() + kTagBytes);
  std::copy(nonce.begin(), nonce.end(), out.begin());
  int n = 0, tail = 0;
  // The context, passed with a null output buffer, is authenticated but not encrypted, so open
  // with another context fails.
  if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) != 1 ||
      EVP_EncryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(context.data()),
                        int(context.size())) != 1 ||
      EVP_EncryptUpdate(ctx.get(), out.data() + kNonceBytes, &n, plain.data(), int(plain.size())) != 1 ||
      EVP_EncryptFinal_ex(ctx.get(), out.data() + kNonceBytes + n, &tail) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, int(kTagBytes),
                          out.data() + kNonceBytes + plain.size()) != 1)
    return std::nullopt;
  return out;
}

std::optional<Data> Crypto::open(const Data& sealed, const Data& key, std::string_view context) {
  if (key.size() != 32 || sealed.size() < kNonceBytes + kTagBytes) return std::nullopt;
  const size_t length = sealed.size() - kNonceBytes - kTagBytes;
  std::unique_ptr<EVP_CIPHER_CTX, CtxFree> ctx(EVP_CIPHER_CTX_new());
  // The tag is the last 16 bytes and the nonce the first 12, which the init call reads straight
  // from sealed.
  Data tag(sealed.end() - kTagBytes, sealed.end());
  Data out(length + 16);
  int n = 0, tail = 0;
  // The expected tag is set before the final call, which fails and gives nullopt when sealed, key
  // or context differ from what seal used.
  if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, key.data(), sealed.data()) != 1 ||
      EVP_DecryptUpdate(ctx.get(), nullptr, &n, reinterpret_cast<const unsigned char*>(context.data()),
                        int(context.size())) != 1 ||
      EVP_DecryptUpdate(ctx.get(), out.data(), &n, sealed.data() + kNonceBytes, int(length)) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, int(kTagBytes), tag.data()) != 1 ||
      EVP_DecryptFinal_ex(ctx.get(), out.data() + n, &tail) != 1)
    return std::nullopt;
  out.resize(size_t(n + tail));
  return out;
}

// Asking for zero bytes gives empty data without calling RAND_bytes; a failed draw also gives
// empty data, so callers compare the size.
Data Crypto::randomBytes(size_t count) {
  Data out(count);
  if (count > 0 && RAND_bytes(out.data(), int(count)) != 1) return {};
  return out;
}

}  // namespace kit
