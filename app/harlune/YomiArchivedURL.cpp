/*
 * Stores a URL in an archive as its full text under "NS.relative" and reads it back only from that
 * form. valueOf and urlOf wrap and unwrap the object inside archive values.
 */
#include "app/harlune/YomiArchivedURL.h"

std::shared_ptr<YomiArchivedURL> YomiArchivedURL::decode(const kit::Value::Dictionary& f) {
  auto rel = f.find("NS.relative");
  // A present "NS.base" is refused even when the relative text is absolute.
  if (rel == f.end() || !rel->second.isString() || f.count("NS.base")) return nullptr;
  auto url = kit::Url::parse(*rel->second.string());
  // Text that does not parse gives nullptr rather than an empty URL.
  if (!url) return nullptr;
  return std::make_shared<YomiArchivedURL>(std::move(*url));
}

kit::Value YomiArchivedURL::valueOf(const std::optional<kit::Url>& url) {
  if (!url) return kit::Value();
  return kit::Value(std::make_shared<YomiArchivedURL>(*url));
}

std::optional<kit::Url> YomiArchivedURL::urlOf(const kit::Value& value) {
  auto archived = value.objectAs<YomiArchivedURL>();
  if (!archived) return std::nullopt;
  return archived->url;
}

kit::Value::Dictionary YomiArchivedURL::encode() const {
  return {{"NS.relative", kit::Value(url.toString())}};
}
