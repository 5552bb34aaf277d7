/*
 * Accumulates a multipart/form-data body in one byte buffer. Every helper ends in append, so parts
 * appear exactly in call order. The boundary is either supplied or drawn from std::random_device.
 * finish adds the closing delimiter at most once, which closed_ tracks, and returns the same
 * buffer that body() exposes.
 */
#include "platform/foundation/Multipart.h"

#include <random>

namespace kit {

MultipartFormData::MultipartFormData() : boundary_(randomBoundary()) {}

MultipartFormData::MultipartFormData(std::string boundary) : boundary_(std::move(boundary)) {}

std::string MultipartFormData::randomBoundary() {
  static const char* hex = "0123456789abcdef";
  std::random_device rd;
  std::string out = "kit-boundary-";
  // The low four bits of each draw pick one hex digit, so the 24 digits carry 96 random bits.
  for (int i = 0; i < 24; ++i) out += hex[rd() & 15];
  return out;
}

std::string MultipartFormData::contentType() const {
  return "multipart/form-data; boundary=" + boundary_;
}

MultipartFormData& MultipartFormData::append(std::string_view text) {
  body_.insert(body_.end(), text.begin(), text.end());
  return *this;
}

MultipartFormData& MultipartFormData::append(const Data& bytes) {
  body_.insert(body_.end(), bytes.begin(), bytes.end());
  return *this;
}

// Used before every part, including the first; nothing is written before it.
MultipartFormData& MultipartFormData::appendDelimiter() {
  append("--");
  append(boundary_);
  return appendCRLF();
}

// The name goes between quotes exactly as given; the value follows the blank line unchanged.
MultipartFormData& MultipartFormData::addField(std::string_view name, std::string_view value) {
  appendDelimiter();
  append("Content-Disposition: form-data; name=\"");
  append(name);
  append("\"\r\n\r\n");
  append(value);
  return appendCRLF();
}

MultipartFormData& MultipartFormData::addFile(std::string_view name, std::string_view filename,
                                              std::string_view contentType,
                                              const Data& content) {
  appendDelimiter();
  append("Content-Disposition: form-data; name=\"");
  append(name);
  append("\"; filename=\"");
  append(filename);
  append("\"\r\nContent-Type: ");
  append(contentType);
  append("\r\n\r\n");
  append(content);
  return appendCRLF();
}

// With closingDelimiter false the body is returned as it is and can still be closed by a later
// call. Appends made after closing land after the closing line; closed_ only prevents a second
// closing line.
const Data& MultipartFormData::finish(bool closingDelimiter) {
  if (closingDelimiter && !closed_) {
    append("--");
    append(boundary_);
    append("--\r\n");
    closed_ = true;
  }
  return body_;
}

}  // namespace kit
