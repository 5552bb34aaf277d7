/*
 * Parses property-list data and keeps the top object only when it is an array or a dictionary, as
 * asked.
 */
#include "app/base/Helpers.h"

#include "platform/foundation/Plist.h"

std::optional<kit::Value::Array> Helpers::arrayWithData(const kit::Data& data) {
  auto v = kit::Plist::read(data);
  if (!v || !v->isArray()) return std::nullopt;
  return *v->array();
}

std::optional<kit::Value::Dictionary> Helpers::dictionaryWithContentsOfData(const kit::Data& data) {
  auto v = kit::Plist::read(data);
  if (!v || !v->isDictionary()) return std::nullopt;
  return *v->dictionary();
}
