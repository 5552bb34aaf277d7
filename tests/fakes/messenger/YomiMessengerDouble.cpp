/*
 * Plays the messenger app for tests. The constructor registers scheme handlers that record every
 * URL opened in the messenger and answer with acceptsURLs, and the destructor removes them again.
 * The readers take the query of the newest API-scheme URL, or read the pasteboards the program
 * writes and turn their keyed archives into plain values through rawUnarchive, which uses no class
 * registry. sendResult opens the program's scheme as the messenger would, and forgedArchive writes
 * archives under any class name.
 */
#include "tests/fakes/messenger/YomiMessengerDouble.h"

#include <functional>

#include "platform/foundation/Crypto.h"
#include "platform/foundation/KeyedArchive.h"
#include "platform/foundation/Plist.h"
#include "platform/services/Pasteboard.h"

namespace yomi_test {

// take captures this and reads acceptsURLs at each call, so a test may flip it after construction;
// the double must outlive any openURL into these schemes.
YomiMessengerDouble::YomiMessengerDouble(bool supportsApi) {
  auto take = [this](const kit::OpenedURL& url) {
    opened.push_back(url);
    return acceptsURLs;
  };
  kit::UrlSchemes::shared().registerScheme("myomi", kMessengerId, take);
  if (supportsApi) kit::UrlSchemes::shared().registerScheme("myomiapi", kMessengerId, take);
}

// Both schemes are unregistered even when only "myomi" was registered.
YomiMessengerDouble::~YomiMessengerDouble() {
  kit::UrlSchemes::shared().unregisterScheme("myomi");
  kit::UrlSchemes::shared().unregisterScheme("myomiapi");
}

// Walks from the newest URL back and stops at the first "myomiapi" one; no such URL gives an empty
// map, and a repeated key keeps its last value.
std::map<std::string, std::string> YomiMessengerDouble::lastShareQuery() const {
  std::map<std::string, std::string> q;
  for (auto it = opened.rbegin(); it != opened.rend(); ++it) {
    if (it->url.scheme != "myomiapi") continue;
    for (auto& item : kit::parseQuery(it->url.query.value_or(""))) q[item.name] = item.value;
    break;
  }
  return q;
}

// A value that fails to decode yields the marker text "<not base64>", so a comparison fails
// visibly instead of throwing.
std::string YomiMessengerDouble::decodedField(const std::string& key) const {
  auto q = lastShareQuery();
  auto bytes = kit::Crypto::base64Decode(q[key]);
  return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<not base64>");
}

namespace {
// The board name doubles as the data type; a missing board or missing data gives a null value.
kit::Value boardItem(const std::string& name) {
  auto board = kit::Pasteboard::withNameIfExists(name);
  if (!board) return kit::Value();
  auto bytes = board->dataForType(name);
  return bytes ? rawUnarchive(*bytes) : kit::Value();
}
}  // namespace

// The root must be a YomiDataArray with an "array" field. Each data element is itself an archive
// and is read raw; other elements become null, so positions stay aligned.
std::vector<kit::Value> YomiMessengerDouble::registrations() const {
  std::vector<kit::Value> out;
  kit::Value list = boardItem("com.harlune.myomi.api.registerAppPlugin");
  if (list["$classname"].toString() != "YomiDataArray" || !list["array"].isArray()) return out;
  for (auto& element : *list["array"].array())
    out.push_back(element.isData() ? rawUnarchive(*element.data()) : kit::Value());
  return out;
}

kit::Value YomiMessengerDouble::largeData() const {
  return boardItem("com.harlune.myomi.api.apiLargeData");
}

bool YomiMessengerDouble::sendResult(const std::string& programScheme, const std::string& query,
                                     const std::string& sender) const {
  return kit::UrlSchemes::shared().openURL(programScheme + "://response_from_yomi?" + query, sender);
}

kit::Value rawUnarchive(const kit::Data& bytes) {
  auto plist = kit::Plist::read(bytes);
  if (!plist || !(*plist)["$objects"].isArray()) return kit::Value();
  const kit::Value::Array& objects = *(*plist)["$objects"].array();
  std::function<kit::Value(const kit::Value&, int)> resolve = [&](const kit::Value& ref,
                                                                   int depth) -> kit::Value {
    uint64_t uid;
    // The depth cap stops reference cycles, and deeper references become null. A value that is not
    // a UID is returned as is, while UID 0 or one past the table also becomes null.
    if (depth > 50) return kit::Value();
    if (!kit::Plist::isUid(ref, &uid)) return ref;  // an inline number
    if (uid == 0 || uid >= objects.size()) return kit::Value();
    const kit::Value& o = objects[uid];
    // Strings, numbers, data and dictionaries without $class are returned as stored.
    if (!o.isDictionary() || !o.contains("$class")) return o;
    uint64_t classUid = 0;
    kit::Plist::isUid(o["$class"], &classUid);
    // The class name comes from the class object's $classname; an out-of-range class UID leaves it
    // empty.
    std::string cls = classUid < objects.size() ? objects[classUid]["$classname"].toString() : "";
    auto list = [&](const char* key) {
      kit::Value::Array a;
      if (auto* refs = o[key].array())
        for (auto& r : *refs) a.push_back(resolve(r, depth + 1));
      return a;
    };
    if (cls == "NSArray" || cls == "NSMutableArray") return kit::Value(list("NS.objects"));
    if (cls == "NSDictionary" || cls == "NSMutableDictionary") {
      // Keys and values are paired up to the shorter list, with keys turned to text.
      kit::Value::Array keys = list("NS.keys"), values = list("NS.objects");
      kit::Value::Dictionary d;
      for (size_t i = 0; i < keys.size() && i < values.size(); ++i) d[keys[i].toString()] = values[i];
      return kit::Value(std::move(d));
    }
    // Any other object keeps every field but $class, each resolved, and gains $classname, which
    // overwrites a field of that name.
    kit::Value::Dictionary d;
    for (auto& [k, v] : *o.dictionary())
      if (k != "$class") d[k] = resolve(v, depth + 1);
    d["$classname"] = kit::Value(cls);
    return kit::Value(std::move(d));
  };
  return resolve((*plist)["$top"]["root"], 0);
}

kit::Data forgedArchive(const std::string& cls, kit::Value::Dictionary fields) {
  return kit::KeyedArchiver::archiveRootObject(
      kit::Value(std::make_shared<ForgedRecord>(cls, std::move(fields))));
}

}  // namespace yomi_test
