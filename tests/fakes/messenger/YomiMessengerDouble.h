// A stand-in for the messenger app: it owns the messenger's two URL schemes, keeps the
// URLs the program opens in it, reads the shared boards the way the other app would (raw
// keyed archives, no class allow-list of ours), and opens the program's scheme with
// results, naming itself as the sender.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Archivable.h"
#include "platform/foundation/Value.h"
#include "platform/services/UrlSchemes.h"

namespace yomi_test {

constexpr const char* kMessengerId = "com.harlune.myomi";

class YomiMessengerDouble {
 public:
  // Claims "myomi://" and, unless `supportsApi` is false, "myomiapi://".
  explicit YomiMessengerDouble(bool supportsApi = true);
  ~YomiMessengerDouble();

  // Whether the double takes the URLs opened in it (a refusal makes openURL fail).
  bool acceptsURLs = true;
  std::vector<kit::OpenedURL> opened;

  // The pairs of the last share URL's query, as written (values not decoded).
  std::map<std::string, std::string> lastShareQuery() const;
  // A Base64 query value of the last share URL, decoded.
  std::string decodedField(const std::string& key) const;

  // The registration list: each element's archive read raw (see rawUnarchive).
  std::vector<kit::Value> registrations() const;
  // The large-data record read raw; null when the board holds none.
  kit::Value largeData() const;

  // Opens "<programScheme>://response_from_yomi?<query>" as the messenger.
  bool sendResult(const std::string& programScheme, const std::string& query,
                  const std::string& sender = kMessengerId) const;
};

// Reads a keyed archive without any class registry: an object becomes a dictionary of
// its fields plus "$classname"; collections, texts, numbers and data come back as
// values. Null for bytes that are not an archive.
kit::Value rawUnarchive(const kit::Data& bytes);

// An archivable with any class name and fields, to forge what another app might write.
class ForgedRecord : public kit::Archivable {
 public:
  ForgedRecord(std::string cls, kit::Value::Dictionary fields)
      : cls_(std::move(cls)), fields_(std::move(fields)) {}
  std::string className() const override { return cls_; }
  kit::Value::Dictionary encode() const override { return fields_; }

 private:
  std::string cls_;
  kit::Value::Dictionary fields_;
};

// Bytes of an archive whose root is a forged object.
kit::Data forgedArchive(const std::string& cls, kit::Value::Dictionary fields);

}  // namespace yomi_test
