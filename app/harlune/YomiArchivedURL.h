// A URL inside a keyed archive, in the form the platform's archiver gives URLs: an
// object of class "NSURL" whose "NS.relative" holds the absolute text (no "NS.base").
// Messenger records carry URLs this way (a URL object's link, an ad item's target).
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Archivable.h"
#include "platform/foundation/Url.h"

class YomiArchivedURL : public kit::Archivable {
 public:
  static constexpr const char* kClassName = "NSURL";

  explicit YomiArchivedURL(kit::Url u) : url(std::move(u)) {}


  // The archive value of a URL: an object, or null for none.
  static kit::Value valueOf(const std::optional<kit::Url>& url);
  // The URL an archive value holds; none for anything but an archived URL.
  static std::optional<kit::Url> urlOf(const kit::Value& value);

  kit::Url url;

  std::string className() const override { return kClassName; }
  std::vector<std::string> classChain() const override { return {"NSURL", "NSObject"}; }
  kit::Value::Dictionary encode() const override;
  // Only an absolute URL on its own: a relative one would need a base we never write.
  static std::shared_ptr<YomiArchivedURL> decode(const kit::Value::Dictionary& fields);
};
