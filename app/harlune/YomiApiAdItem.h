// One of the ad items the messenger leaves on its board for apps to show.
#pragma once

#include <optional>
#include <string>

#include "platform/foundation/Archivable.h"
#include "platform/foundation/Url.h"

class YomiApiAdItem : public kit::Archivable {
 public:
  static constexpr const char* kClassName = "YomiApiAdItem";


  std::optional<std::string> title;
  std::optional<std::string> description;  // archive key "desc"
  std::optional<kit::Data> imageData;      // archive key "imgdata"
  std::optional<kit::Url> target;

  std::string className() const override { return kClassName; }
  // "version" 1, "title", "desc", "imgdata", "target".
  kit::Value::Dictionary encode() const override;
  // The fields are read only when "version" is exactly 1.
  static std::shared_ptr<YomiApiAdItem> decode(const kit::Value::Dictionary& fields);
};
