/*
 * Converts between kit::Value trees and keyed archives held as binary property lists. Writer
 * appends every entry to one flat objects array, which starts with "$null" at UID 0. Strings,
 * class entries and Archivable objects are shared by identity. Reader follows references from
 * "$top" using a per-entry state. It memoises finished entries with the number of values each
 * expanded to and its height, so shared references do no repeat work yet still count toward the
 * depth and value limits.
 */
#include "platform/foundation/KeyedArchive.h"

#include <map>
#include <set>

#include "platform/foundation/Archivable.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Plist.h"

namespace kit {
namespace {

// The seconds between the Unix epoch and the epoch NSDate times are stored against. A Date at 1e9
// Unix seconds is written as NS.time 21692800.
constexpr double kEpoch2001 = 978307200.0;
constexpr int64_t kArchiveVersion = 100000;
const char* const kNull = "$null";

bool isOneOf(const std::string& s, std::initializer_list<const char*> names) {
  for (auto n : names)
    if (s == n) return true;
  return false;
}

// ---- Writing ----

class Writer {
 public:
  // The reader requires entry 0 to be "$null", so every null can be written as reference 0.
  Writer() { objects_.push_back(Value(kNull)); }

  Data finish(const Value::Dictionary& top) {
    Value::Dictionary topRefs;
    for (auto& [key, v] : top) {
      // Null top entries are dropped, so they read back as missing keys rather than as null.
      if (v.isNull()) continue;
      topRefs[key] = Plist::makeUid(encode(v, 0));
    }
    Value::Dictionary root;
    root["$archiver"] = Value("NSKeyedArchiver");
    root["$version"] = Value(kArchiveVersion);
    root["$objects"] = Value(std::move(objects_));
    root["$top"] = Value(std::move(topRefs));
    auto bytes = Plist::write(Value(std::move(root)), Plist::Format::Binary, true);
    // A failed property-list write gives empty Data, which archiveToFile treats as failure.
    return bytes ? *bytes : Data{};
  }

 private:
  uint64_t add(Value v) {
    objects_.push_back(std::move(v));
    return objects_.size() - 1;
  }
  // A placeholder filled in once the entry's children have their UIDs.
  uint64_t reserve() {
    objects_.emplace_back(std::string(kNull));
    return objects_.size() - 1;
  }

  // Class entries are cached by name only, so the chain given the first time a name is seen is the
  // one written.
  uint64_t classRef(const std::string& name, const std::vector<std::string>& chain) {
    auto it = classes_.find(name);
    if (it != classes_.end()) return it->second;
    Value::Array names;
    for (auto& c : chain) names.push_back(Value(c));
    Value::Dictionary entry;
    entry["$classname"] = Value(name);
    entry["$classes"] = Value(std::move(names));
    uint64_t uid = add(Value(std::move(entry)));
    classes_[name] = uid;
    return uid;
  }

  // Returns the UID of the entry for v. Depth grows with each container or object field. Past the
  // reader's kMaxDepth, the value is written as a null reference with an error line instead of
  // being encoded.
  uint64_t encode(const Value& v, int depth) {
    if (depth > KeyedUnarchiver::kMaxDepth) {
      KIT_LOGE("keyed archive: value nested too deep, written as nil");
      return 0;
    }
    switch (v.kind()) {
      case Value::Kind::Null: return 0;
      case Value::Kind::String: {
        // Equal strings, dictionary keys among them, share one entry; the other scalars get a
        // fresh entry every time.
        auto it = strings_.find(*v.string());
        if (it != strings_.end()) return it->second;
        uint64_t uid = add(v);
        strings_[*v.string()] = uid;
        return uid;
      }
      case Value::Kind::Bool:
      case Value::Kind::Int:
      case Value::Kind::Real:
      case Value::Kind::Data: return add(v);
      case Value::Kind::Date: {
        uint64_t uid = reserve();
        Value::Dictionary d;
        d["NS.time"] = Value(v.date()->secondsSince1970 - kEpoch2001);
        d["$class"] = Plist::makeUid(classRef("NSDate", {"NSDate", "NSObject"}));
        objects_[uid] = Value(std::move(d));
        return uid;
      }
      case Value::Kind::Array: {
        // Reserving before encoding the children gives a container a lower UID than its contents.
        // The placeholder is overwritten once the child references are known.
        uint64_t uid = reserve();
        Value::Array refs;
        for (auto& e : *v.array()) refs.push_back(Plist::makeUid(encode(e, depth + 1)));
        Value::Dictionary d;
        d["NS.objects"] = Value(std::move(refs));
        d["$class"] = Plist::makeUid(
            classRef("NSMutableArray", {"NSMutableArray", "NSArray", "NSObject"}));
        objects_[uid] = Value(std::move(d));
        return uid;
      }
      case Value::Kind::Dictionary: {
        uint64_t uid = reserve();
        Value::Array keys, values;
        for (auto& [k, e] : *v.dictionary()) {
          // A null value is dropped together with its key, so that dictionary entry does not
          // survive a round trip.
          if (e.isNull()) continue;
          keys.push_back(Plist::makeUid(encode(Value(k), depth + 1)));
          values.push_back(Plist::makeUid(encode(e, depth + 1)));
        }
        Value::Dictionary d;
        d["NS.keys"] = Value(std::move(keys));
        d["NS.objects"] = Value(std::move(values));
        d["$class"] = Plist::makeUid(classRef(
            "NSMutableDictionary", {"NSMutableDictionary", "NSDictionary", "NSObject"}));
        objects_[uid] = Value(std::move(d));
        return uid;
      }
      // Objects keep the current depth; encodeObject adds one for each field it encodes.
      case Value::Kind::Object: return encodeObject(*v.object(), depth);
    }
    return 0;
  }

  uint64_t encodeObject(const Value::ObjectPtr& o, int depth) {
    if (!o) return 0;
    const Archivable* key = o.get();
    // done_ lets an object reached twice share one entry. inProgress_ catches an object reached
    // again while its own fields are still being encoded, which would otherwise recurse without
    // end.
    if (auto it = done_.find(key); it != done_.end()) return it->second;
    if (inProgress_.count(key)) {
      KIT_LOGE("keyed archive: %s refers to itself, the reference is written as nil",
               o->className().c_str());
      return 0;
    }
    inProgress_.insert(key);
    uint64_t uid = reserve();
    Value::Dictionary d;
    for (auto& [field, e] : o->encode()) {
      // Empty names and names starting with '$' are skipped, so a field cannot clash with
      // "$class".
      if (field.empty() || field[0] == '$') continue;
      // An object field without a value is written, as a reference to "$null" (UID 0),
      // as the platform's archiver writes encodeObject:nil; readers take both forms.
      if (e.isNull()) {
        d[field] = Plist::makeUid(0);
        continue;
      }
      // Numbers are stored inline, as the platform's encodeInt/encodeBool/encodeDouble do.
      if (e.isBool() || e.isInt() || e.isReal())
        d[field] = e;
      else
        d[field] = Plist::makeUid(encode(e, depth + 1));
    }
    d["$class"] = Plist::makeUid(classRef(o->className(), o->classChain()));
    objects_[uid] = Value(std::move(d));
    // The object leaves inProgress_ only after its entry is stored, so later references get the
    // finished UID from done_.
    inProgress_.erase(key);
    done_[key] = uid;
    return uid;
  }

  Value::Array objects_;
  std::map<std::string, uint64_t> strings_;
  std::map<std::string, uint64_t> classes_;
  std::map<const Archivable*, uint64_t> done_;
  std::set<const Archivable*> inProgress_;
};

// ---- Reading ----

class Reader {
 public:
  // Each per-entry vector has the size of the objects array, so a UID checked against that size
  // indexes all of them. The array is held by reference and must outlive the Reader.
  explicit Reader(const Value::Array& objects)
      : objects_(objects),
        state_(objects.size(), 0),
        memo_(objects.size()),
        weight_(objects.size(), 0),
        height_(objects.size(), 0) {}

  bool exhausted() const { return exhausted_; }

  // A field or entry: a UID reference, or a number stored inline.
  Value decodeRef(const Value& ref, int depth, int* height) {
    *height = 0;
    uint64_t uid;
    if (Plist::isUid(ref, &uid)) return decodeIndex(uid, depth, height);
    if (ref.isBool() || ref.isInt() || ref.isReal()) {
      count(1);
      return ref;
    }
    KIT_LOGE("keyed archive: expected a reference, found %s", kindName(ref));
    return Value();
  }

 private:
  static const char* kindName(const Value& v) {
    static const char* names[] = {"null", "bool",  "int",        "real",  "string",
                                  "date", "data",  "array",      "dictionary", "object"};
    return names[int(v.kind())];
  }

  // Once total_ passes kMaxValues, exhausted_ stays set. Every later decodeIndex then returns
  // null, and unarchive refuses the archive.
  void count(size_t n) {
    total_ += n;
    if (total_ > KeyedUnarchiver::kMaxValues) exhausted_ = true;
  }

  // The first decode of an entry records its value, its weight (the values it expanded to) and its
  // height. Later references replay both into the running count and the depth check. An archive
  // whose entries refer many times to one shared entry is therefore bounded by what it expands to,
  // not by its byte size.
  Value decodeIndex(uint64_t i, int depth, int* height) {
    *height = 0;
    if (exhausted_) return Value();
    if (i == 0) return Value();  // "$null"
    if (i >= objects_.size()) {
      KIT_LOGE("keyed archive: reference %llu is outside the %zu objects",
               (unsigned long long)i, objects_.size());
      return Value();
    }
    // State 1 means entry i is on the current decode path, so reaching it again is a loop; only
    // that reference reads as null.
    if (state_[i] == 1) {
      KIT_LOGE("keyed archive: object %llu refers back to itself", (unsigned long long)i);
      return Value();
    }
    if (state_[i] == 2) {
      // A memoised entry is checked at the depth where it is used now. An entry of height 5, first
      // decoded at depth 10, is refused when reached again at depth 97, since 102 exceeds 100.
      if (depth + height_[i] > KeyedUnarchiver::kMaxDepth) {
        KIT_LOGE("keyed archive: objects nested too deep");
        return Value();
      }
      count(weight_[i]);
      *height = height_[i];
      return memo_[i];
    }
    if (depth > KeyedUnarchiver::kMaxDepth) {
      KIT_LOGE("keyed archive: objects nested too deep");
      return Value();
    }
    state_[i] = 1;
    // The weight is the growth of total_ across this decode: the entry's own count of one plus
    // every nested value, replayed memo weights included.
    size_t before = total_;
    count(1);
    int h = 0;
    Value v = decodeObject(objects_[i], depth, &h);
    state_[i] = 2;
    memo_[i] = v;
    weight_[i] = total_ - before;
    height_[i] = h;
    *height = h;
    return v;
  }

  Value decodeObject(const Value& o, int depth, int* height) {
    switch (o.kind()) {
      case Value::Kind::String:
      case Value::Kind::Bool:
      case Value::Kind::Int:
      case Value::Kind::Real:
      case Value::Kind::Data:
      // A plain scalar in the objects array is its own value; only dictionaries carry a class.
      case Value::Kind::Date: return o;
      case Value::Kind::Dictionary: break;
      default:
        KIT_LOGE("keyed archive: an object entry of the wrong kind (%s)", kindName(o));
        return Value();
    }
    std::string cls = className(o["$class"]);
    if (cls.empty()) {
      KIT_LOGE("keyed archive: an object without a usable class");
      return Value();
    }
    // Foundation collection, string, data, date and null classes are decoded here without the
    // registry; sets read as arrays.
    if (isOneOf(cls, {"NSDictionary", "NSMutableDictionary"})) return dictionary(o, depth, height);
    if (isOneOf(cls, {"NSArray", "NSMutableArray", "NSSet", "NSMutableSet"}))
      return array(o, depth, height);
    if (isOneOf(cls, {"NSString", "NSMutableString"})) {
      if (o["NS.string"].isString()) return o["NS.string"];
      KIT_LOGE("keyed archive: %s without text", cls.c_str());
      return Value();
    }
    if (isOneOf(cls, {"NSData", "NSMutableData"})) {
      if (o["NS.data"].isData()) return o["NS.data"];
      KIT_LOGE("keyed archive: %s without bytes", cls.c_str());
      return Value();
    }
    if (cls == "NSDate") {
      if (o["NS.time"].isInt() || o["NS.time"].isReal())
        return Value(Date{o["NS.time"].toDouble() + kEpoch2001});
      KIT_LOGE("keyed archive: a date without time");
      return Value();
    }
    if (cls == "NSNull") return Value();
    // Only registered class names reach ArchiveRegistry::make; any other class reads as null.
    if (!ArchiveRegistry::isRegistered(cls)) {
      KIT_LOGE("keyed archive: class %s is not allowed, read as nil", cls.c_str());
      return Value();
    }
    Value::Dictionary fields;
    // Each remaining key is decoded as a reference or an inline number. Null results, including
    // the UID 0 the writer uses for a nil field, are left out of the fields passed to make.
    for (auto& [k, ref] : *o.dictionary()) {
      if (k == "$class") continue;
      int h = 0;
      Value e = decodeRef(ref, depth + 1, &h);
      *height = std::max(*height, h + 1);
      if (!e.isNull()) fields[k] = std::move(e);
    }
    auto obj = ArchiveRegistry::make(cls, fields);
    if (!obj) {
      KIT_LOGE("keyed archive: class %s refused its fields, read as nil", cls.c_str());
      return Value();
    }
    return Value(std::move(obj));
  }

  std::string className(const Value& ref) {
    uint64_t uid;
    // Reference 0, a non-UID or an out-of-range UID gives an empty class name, and the entry then
    // reads as null.
    if (!Plist::isUid(ref, &uid) || uid == 0 || uid >= objects_.size()) return {};
    const Value& entry = objects_[uid];
    if (!entry["$classname"].isString()) return {};
    return *entry["$classname"].string();
  }

  const Value::Array* refList(const Value& o, const char* key) {
    auto a = o[key].array();
    if (!a) KIT_LOGE("keyed archive: a collection without %s", key);
    return a;
  }

  Value array(const Value& o, int depth, int* height) {
    auto refs = refList(o, "NS.objects");
    if (!refs) return Value();
    Value::Array out;
    // Reserving at most 4096 slots keeps a long reference list from allocating a large block of
    // Values in one step; longer lists grow as they fill.
    out.reserve(std::min<size_t>(refs->size(), 4096));
    for (auto& r : *refs) {
      int h = 0;
      out.push_back(decodeRef(r, depth + 1, &h));
      *height = std::max(*height, h + 1);
      // Stopping at exhaustion avoids running through the rest of a long list once the limit is
      // reached.
      if (exhausted_) return Value();
    }
    return Value(std::move(out));
  }

  Value dictionary(const Value& o, int depth, int* height) {
    auto keys = refList(o, "NS.keys");
    auto values = refList(o, "NS.objects");
    if (!keys || !values) return Value();
    if (keys->size() != values->size()) {
      KIT_LOGE("keyed archive: a dictionary with %zu keys and %zu values", keys->size(),
               values->size());
      return Value();
    }
    Value::Dictionary out;
    for (size_t i = 0; i < keys->size(); ++i) {
      int hk = 0, hv = 0;
      Value k = decodeRef((*keys)[i], depth + 1, &hk);
      // A non-text key drops its entry before the value is decoded, so that value is neither
      // counted nor included in the height.
      if (!k.isString()) {
        KIT_LOGE("keyed archive: a dictionary key that is not text, entry skipped");
        continue;
      }
      Value v = decodeRef((*values)[i], depth + 1, &hv);
      *height = std::max(*height, hv + 1);
      if (exhausted_) return Value();
      // A later duplicate key overwrites the value of an earlier one.
      out[*k.string()] = std::move(v);
    }
    return Value(std::move(out));
  }

  const Value::Array& objects_;
  std::vector<uint8_t> state_;  // 0 unseen, 1 being decoded, 2 done
  std::vector<Value> memo_;
  std::vector<size_t> weight_;
  std::vector<int> height_;
  size_t total_ = 0;
  bool exhausted_ = false;
};

}  // namespace

Data KeyedArchiver::archive(const Value::Dictionary& top) { return Writer().finish(top); }

Data KeyedArchiver::archiveRootObject(const Value& root) {
  Value::Dictionary top;
  top["root"] = root;
  return archive(top);
}

bool KeyedArchiver::archiveToFile(const Value::Dictionary& top, const std::string& path,
                                  unsigned mode) {
  Data bytes = archive(top);
  // Empty bytes mean the archive could not be built, and no file is written.
  if (bytes.empty()) {
    KIT_LOGE("keyed archive: nothing to write to %s", path.c_str());
    return false;
  }
  if (!writeFileAtomic(path, bytes, mode_t(mode))) {
    KIT_LOGE("keyed archive: cannot write %s", path.c_str());
    return false;
  }
  return true;
}

std::optional<Value::Dictionary> KeyedUnarchiver::unarchive(const Data& bytes) {
  auto root = Plist::read(bytes);
  if (!root) return std::nullopt;
  const Value& archiver = (*root)["$archiver"];
  const Value::Array* objects = (*root)["$objects"].array();
  const Value::Dictionary* top = (*root)["$top"].dictionary();
  // The archive is rejected if it lacks any of the keys or if entry 0 is not "$null", because the
  // reader maps UID 0 to null.
  if (archiver.toString() != "NSKeyedArchiver" || !objects || !top || objects->empty() ||
      (*objects)[0].toString() != kNull) {
    KIT_LOGE("keyed archive: the property list is not a keyed archive");
    return std::nullopt;
  }
  // One Reader serves every top key, so the memo and the value count are shared across them.
  Reader reader(*objects);
  Value::Dictionary out;
  for (auto& [key, ref] : *top) {
    int h = 0;
    Value v = reader.decodeRef(ref, 0, &h);
    // Exhaustion refuses the whole archive, not only the entry being read.
    if (reader.exhausted()) {
      KIT_LOGE("keyed archive: more than %zu values, refused", kMaxValues);
      return std::nullopt;
    }
    // Top entries that read as null are left out, as finish() leaves out null top values when
    // writing.
    if (!v.isNull()) out[key] = std::move(v);
  }
  return out;
}

Value KeyedUnarchiver::unarchiveRootObject(const Data& bytes) {
  auto top = unarchive(bytes);
  if (!top) return Value();
  auto it = top->find("root");
  return it == top->end() ? Value() : it->second;
}

std::optional<Value::Dictionary> KeyedUnarchiver::unarchiveFile(const std::string& path) {
  // A missing file gives nullopt without an error line; an unreadable or malformed file logs one.
  if (!fileExists(path)) return std::nullopt;
  auto bytes = readFile(path);
  if (!bytes) {
    KIT_LOGE("keyed archive: cannot read %s", path.c_str());
    return std::nullopt;
  }
  auto out = unarchive(*bytes);
  if (!out) KIT_LOGE("keyed archive: %s is unreadable", path.c_str());
  return out;
}

}  // namespace kit
