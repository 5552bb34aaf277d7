// Reads the start of every element of an XML document, in document order: its name and
// its attributes as written. For replies whose meaning lies in a few attributes. The
// reader expands no external entities and loads nothing from elsewhere.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Value.h"

namespace kit {

struct XmlElementStart {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;  // in document order
  // The first attribute of that name.
  std::optional<std::string> attribute(const std::string& attributeName) const;
};

class XmlElementReader {
 public:
  using Handler = std::function<void(const XmlElementStart&)>;
  // Calls `handler` for each element when the whole document parses and returns true;
  // returns false without calling it for bytes that are not one well-formed document.
  static bool read(const Data& bytes, const Handler& handler);
};

}  // namespace kit
