/*
 * Parses the whole buffer with pugixml first. The document is rejected unless it parsed and has
 * exactly one root element. Only then is the tree walked depth-first, with the handler called once
 * per element, so a failed document never reaches the handler.
 */
#include "platform/foundation/XmlElementReader.h"

#include <pugixml.hpp>

namespace kit {

std::optional<std::string> XmlElementStart::attribute(const std::string& attributeName) const {
  for (const auto& [key, value] : attributes)
    if (key == attributeName) return value;
  return std::nullopt;
}

bool XmlElementReader::read(const Data& bytes, const Handler& handler) {
  pugi::xml_document doc;
  // The encoding is detected from the bytes (BOM or declaration) instead of being assumed.
  auto result = doc.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_auto);
  if (!result) return false;
  // One root element, as a well-formed document has (the parser accepts fragments).
  int roots = 0;
  for (auto child : doc.children())
    if (child.type() == pugi::node_element) roots++;
  if (roots != 1) return false;

  // The handler is called for element nodes only; text, comments and other nodes are passed over.
  // Returning true keeps the walk going to the end.
  struct Walker : pugi::xml_tree_walker {
    const Handler* handler;
    bool for_each(pugi::xml_node& node) override {
      if (node.type() != pugi::node_element) return true;
      XmlElementStart start{node.name(), {}};
      for (auto a : node.attributes()) start.attributes.emplace_back(a.name(), a.value());
      (*handler)(start);
      return true;
    }
  } walker;
  walker.handler = &handler;
  doc.traverse(walker);
  return true;
}

}  // namespace kit
