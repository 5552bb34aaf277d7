// A multipart/form-data body written byte for byte as the caller lays it out. The
// standard pieces (delimiter lines, a text field, a file part, the closing delimiter)
// are offered as steps; callers whose peers expect an unusual layout append the raw
// text and bytes themselves. Nothing is added behind the caller's back.
#pragma once

#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

namespace kit {

class MultipartFormData {
 public:
  // A random boundary ("kit-boundary-" and 24 hex digits).
  MultipartFormData();
  explicit MultipartFormData(std::string boundary);

  static std::string randomBoundary();

  const std::string& boundary() const { return boundary_; }
  // "multipart/form-data; boundary=<boundary>" for the Content-Type header.
  std::string contentType() const;

  // Raw pieces.
  MultipartFormData& append(std::string_view text);
  MultipartFormData& append(const Data& bytes);
  MultipartFormData& appendCRLF() { return append("\r\n"); }
  // "--<boundary>" followed by CR LF.
  MultipartFormData& appendDelimiter();

  // Standard parts: delimiter line, headers, blank line, content, CR LF.
  MultipartFormData& addField(std::string_view name, std::string_view value);
  MultipartFormData& addFile(std::string_view name, std::string_view filename,
                             std::string_view contentType, const Data& content);

  // The body so far; with `closingDelimiter`, "--<boundary>--" and CR LF are appended
  // first (once).
  const Data& finish(bool closingDelimiter = true);
  const Data& body() const { return body_; }

 private:
  std::string boundary_;
  Data body_;
  bool closed_ = false;
};

}  // namespace kit
