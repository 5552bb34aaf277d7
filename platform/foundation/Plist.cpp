/*
 * Converts between property-list bytes (binary or XML, through libplist) and Value. It refuses
 * input that would make the parser recurse or allocate without bound. read checks the size first.
 * It then walks the binary object table with BinaryCheck or counts XML nesting, and only then
 * parses. toValue converts the parsed tree under a shared node budget and a depth limit. write
 * builds a libplist tree with fromValue, serialises it and copies the buffer out. UIDs travel as
 * one-key dictionaries under kUidKey.
 */
#include "platform/foundation/Plist.h"

#include <plist/plist.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/foundation/Files.h"
#include "platform/foundation/Log.h"

namespace kit {
namespace {

// Seconds between 1970-01-01 and 2001-01-01, the epoch of property-list dates.
constexpr double kEpoch2001 = 978307200.0;

// Deleter that lets a parsed or built root be freed on every return path of read and write.
struct PlistFree {
  void operator()(plist_t p) const {
    if (p) plist_free(p);
  }
};
using PlistPtr = std::unique_ptr<void, PlistFree>;

// ---- Checks made before handing outside bytes to the parser ----

// A binary list is a table of objects that refer to each other by index. The parser
// follows references recursively and copies shared ones, so a loop or a wide fan-out
// of shared references would make it recurse or allocate without bound. This walk
// computes, with memoisation, how many values and how deep the expanded tree would be.
class BinaryCheck {
 public:
  explicit BinaryCheck(const Data& b) : b_(b) {}

  // The 32-byte trailer at the end holds the offset width at byte 6 and the reference width at
  // byte 7. Three big-endian eight-byte fields follow: object count, top object index and
  // offset-table position.
  bool ok(std::string* why) {
    if (b_.size() < 8 + 32 || std::memcmp(b_.data(), "bplist00", 8) != 0)
      return fail(why, "not a binary property list");
    const uint8_t* t = b_.data() + b_.size() - 32;
    offsetSize_ = t[6];
    refSize_ = t[7];
    count_ = be(t + 8, 8);
    uint64_t top = be(t + 16, 8);
    tableOffset_ = be(t + 24, 8);
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8)
      return fail(why, "bad trailer sizes");
    // Objects must lie between the 8-byte header and the table, and the table must hold count_
    // entries of offsetSize_ bytes. Dividing instead of multiplying keeps the check from
    // overflowing. In a 100-byte file tableEnd is 68, so tableOffset_ 60 with offsetSize_ 2 allows
    // at most 4 objects.
    uint64_t tableEnd = b_.size() - 32;
    if (count_ == 0 || count_ > tableEnd || top >= count_ || tableOffset_ < 8 ||
        tableOffset_ > tableEnd || (tableEnd - tableOffset_) / offsetSize_ < count_)
      return fail(why, "bad offset table");
    // The memo arrays are sized by count_, which the check above keeps below the file size.
    weight_.assign(count_, 0);
    height_.assign(count_, 0);
    state_.assign(count_, 0);
    uint64_t w = 0;
    int h = 0;
    if (!visit(top, 0, &w, &h)) return fail(why, error_);
    return true;
  }

 private:
  static bool fail(std::string* why, const std::string& text) {
    if (why) *why = text;
    return false;
  }
  // Big-endian unsigned read of n bytes, n from 1 to 8; bytes 01 02 give 258.
  uint64_t be(const uint8_t* p, int n) const {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
  }
  // index is below count_, so the read stays inside the table checked in ok(). The offset it
  // yields must point into [8, tableOffset_).
  bool offsetOf(uint64_t index, uint64_t* off) {
    *off = be(b_.data() + tableOffset_ + index * offsetSize_, offsetSize_);
    if (*off < 8 || *off >= tableOffset_) {
      error_ = "object offset out of range";
      return false;
    }
    return true;
  }
  bool isStringObject(uint64_t index) {
    uint64_t off;
    if (!offsetOf(index, &off)) return false;
    // The high nibble of the marker byte selects the object's type; only the two string types are
    // accepted as keys.
    uint8_t type = b_[off] >> 4;
    if (type != 0x5 && type != 0x6) {
      error_ = "dictionary key that is not a string";
      return false;
    }
    if (type == 0x6) {
      // A UTF-16 key holding U+0000 makes the parser build a broken key node.
      uint64_t pos = off + 1, n;
      // n is first bounded by tableOffset_ so that n * 2 cannot overflow before it is compared
      // with the space left.
      if (!length(&pos, b_[off] & 0x0F, &n) || n > tableOffset_ || n * 2 > tableOffset_ - pos) {
        error_ = "bad key length";
        return false;
      }
      for (uint64_t i = 0; i < n; ++i)
        if (b_[pos + 2 * i] == 0 && b_[pos + 2 * i + 1] == 0) {
          error_ = "dictionary key with a NUL character";
          return false;
        }
    }
    return true;
  }
  // Reads the length that follows a marker whose low nibble is 0xF.
  bool length(uint64_t* pos, uint8_t low, uint64_t* len) {
    if (low != 0xF) {
      *len = low;
      return true;
    }
    if (*pos >= tableOffset_) return false;
    uint8_t m = b_[*pos];
    if ((m & 0xF0) != 0x10 || (m & 0x0F) > 3) return false;
    int n = 1 << (m & 0x0F);
    if (*pos + 1 + n > tableOffset_) return false;
    *len = be(b_.data() + *pos + 1, n);
    *pos += 1 + n;
    return true;
  }
  // Depth-first walk with three states. Reaching an object that is still on the path is a loop.
  // Reaching a finished one reuses its memoised weight and height, so shared objects are counted
  // once per reference without being walked again.
  bool visit(uint64_t index, int depth, uint64_t* weight, int* height) {
    if (depth > Plist::kMaxDepth) {
      error_ = "nesting too deep";
      return false;
    }
    if (state_[index] == 1) {
      error_ = "object references loop";
      return false;
    }
    if (state_[index] == 2) {
      *weight = weight_[index];
      *height = height_[index];
      // A shared object can be reached deeper than where it was first walked, so its stored height
      // is checked against the current depth.
      if (depth + *height > Plist::kMaxDepth) {
        error_ = "nesting too deep";
        return false;
      }
      return true;
    }
    state_[index] = 1;
    uint64_t off;
    if (!offsetOf(index, &off)) return false;
    uint8_t marker = b_[off];
    uint8_t type = marker >> 4, low = marker & 0x0F;
    uint64_t pos = off + 1;
    uint64_t w = 1;
    int h = 0;
    if (type == 0xA || type == 0xC || type == 0xD) {
      uint64_t n;
      if (!length(&pos, low, &n)) {
        error_ = "bad collection length";
        return false;
      }
      // Dictionaries hold n key references followed by n value references, hence twice as many
      // references.
      uint64_t refs = type == 0xD ? 2 * n : n;
      // Checked by division so that a huge n cannot overflow the product with refSize_.
      if (n > tableOffset_ || (tableOffset_ - pos) / refSize_ < refs) {
        error_ = "collection runs past the object table";
        return false;
      }
      for (uint64_t i = 0; i < refs; ++i) {
        uint64_t ref = be(b_.data() + pos + i * refSize_, refSize_);
        if (ref >= count_) {
          error_ = "object reference out of range";
          return false;
        }
        // The parser takes dictionary keys to be strings and aborts on anything else.
        if (type == 0xD && i < n && !isStringObject(ref)) return false;
        uint64_t cw;
        int ch;
        if (!visit(ref, depth + 1, &cw, &ch)) return false;
        w += cw;
        h = std::max(h, ch + 1);
        // Weight counts values in the expanded tree. An object with three references to one
        // 10-value object weighs 31, so wide fan-out over shared objects trips kMaxNodes.
        if (w > Plist::kMaxNodes) {
          error_ = "too many values";
          return false;
        }
      }
    } else if (type == 0x4 || type == 0x5 || type == 0x6 || type == 0x7) {
      uint64_t n;
      if (!length(&pos, low, &n)) {
        error_ = "bad length";
        return false;
      }
      uint64_t bytes = type == 0x6 ? n * 2 : n;
      if (n > tableOffset_ || bytes > tableOffset_ - pos) {
        error_ = "value runs past the object table";
        return false;
      }
    } else if (type == 0x1 || type == 0x2) {
      // The payload is 1 << low bytes with low at most 4, so 1 to 16 bytes.
      if (low > 4 || pos + (1u << low) > tableOffset_) {
        error_ = "bad number";
        return false;
      }
    } else if (type == 0x3) {
      if (pos + 8 > tableOffset_) {
        error_ = "bad date";
        return false;
      }
    } else if (type == 0x8) {
      // The payload is low + 1 bytes, from 1 to 16.
      if (pos + low + 1 > tableOffset_) {
        error_ = "bad UID";
        return false;
      }
    } else if (type != 0x0) {
      error_ = "unknown object type";
      return false;
    }
    // An object is recorded as done only after its own checks and all its children pass.
    state_[index] = 2;
    weight_[index] = w;
    height_[index] = h;
    *weight = w;
    *height = h;
    return true;
  }

  const Data& b_;
  int offsetSize_ = 0, refSize_ = 0;
  uint64_t count_ = 0, tableOffset_ = 0;
  std::vector<uint64_t> weight_;
  std::vector<int> height_;
  std::vector<uint8_t> state_;  // 0 unseen, 1 on the current path, 2 done
  std::string error_;
};

// The XML parser builds its tree without a depth limit and frees it recursively, so
// nesting is measured first. Tags inside comments count too; that only makes the
// check stricter.
bool xmlDepthOk(const Data& b, std::string* why) {
  // A byte scan, not a parse. Each "<array" or "<dict" tag not ending in "/>" raises the depth,
  // and each closing tag lowers it. kMaxDepth + 1 nested open tags are refused.
  int depth = 0;
  auto at = [&](size_t i, const char* word) {
    size_t n = std::strlen(word);
    return i + n <= b.size() && std::memcmp(b.data() + i, word, n) == 0;
  };
  for (size_t i = 0; i < b.size(); ++i) {
    if (b[i] != '<') continue;
    if (at(i, "<array") || at(i, "<dict")) {
      size_t j = i + 1;
      while (j < b.size() && b[j] != '>') ++j;
      // selfClosing looks at the byte before the next '>'. An unterminated tag counts as opening.
      bool selfClosing = j < b.size() && j > i && b[j - 1] == '/';
      if (!selfClosing && ++depth > Plist::kMaxDepth) {
        *why = "nesting too deep";
        return false;
      }
    } else if (at(i, "</array") || at(i, "</dict")) {
      --depth;
    }
  }
  return true;
}

// ---- libplist tree <-> Value ----

bool toValue(plist_t node, int depth, Value* out, size_t* budget) {
  // budget is shared by the whole conversion and decremented per node, so it caps the total at
  // kMaxNodes whichever format was read.
  if (!node || depth > Plist::kMaxDepth || *budget == 0) return false;
  --*budget;
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t b = 0;
      plist_get_bool_val(node, &b);
      *out = Value(b != 0);
      return true;
    }
    case PLIST_UINT: {
      uint64_t u = 0;
      plist_get_uint_val(node, &u);
      *out = Value(int64_t(u));
      return true;
    }
    case PLIST_REAL: {
      double d = 0;
      plist_get_real_val(node, &d);
      *out = Value(d);
      return true;
    }
    case PLIST_STRING:
    case PLIST_KEY: {
      uint64_t len = 0;
      const char* s = plist_get_string_ptr(node, &len);
      *out = Value(std::string(s ? s : "", s ? size_t(len) : 0));
      return true;
    }
    case PLIST_DATE: {
      int32_t sec = 0, usec = 0;
      plist_get_date_val(node, &sec, &usec);
      // The binary parser keeps the fraction of a date before 2001 as a positive
      // count of microseconds beside a truncated (negative) second count.
      double fraction = double(usec) / 1e6;
      // For example, sec -1 with usec 500000 gives -1.5 seconds from 2001.
      if (sec < 0 && usec > 0) fraction = -fraction;
      *out = Value(Date{kEpoch2001 + double(sec) + fraction});
      return true;
    }
    case PLIST_DATA: {
      uint64_t len = 0;
      const char* p = plist_get_data_ptr(node, &len);
      *out = Value(p ? Data(p, p + len) : Data{});
      return true;
    }
    case PLIST_UID: {
      uint64_t u = 0;
      plist_get_uid_val(node, &u);
      *out = Plist::makeUid(u);
      return true;
    }
    case PLIST_ARRAY: {
      Value::Array a;
      uint32_t n = plist_array_get_size(node);
      // The reserve is capped at 4096 so that a large claimed size does not allocate up front.
      a.reserve(std::min<uint32_t>(n, 4096));
      for (uint32_t i = 0; i < n; ++i) {
        Value e;
        if (!toValue(plist_array_get_item(node, i), depth + 1, &e, budget)) return false;
        a.push_back(std::move(e));
      }
      *out = Value(std::move(a));
      return true;
    }
    case PLIST_DICT: {
      Value::Dictionary d;
      plist_dict_iter it = nullptr;
      plist_dict_new_iter(node, &it);
      if (!it) return false;
      bool ok = true;
      while (ok) {
        char* key = nullptr;
        plist_t item = nullptr;
        // The walk ends when the returned item is null. The key is freed on every branch, and a
        // null key fails the conversion.
        plist_dict_next_item(node, it, &key, &item);
        if (!item) {
          std::free(key);
          break;
        }
        Value e;
        ok = key && toValue(item, depth + 1, &e, budget);
        if (ok) d[key] = std::move(e);
        std::free(key);
      }
      // The iterator is released with std::free once the walk ends, whether or not it succeeded.
      std::free(it);
      if (!ok) return false;
      *out = Value(std::move(d));
      return true;
    }
    default:
      return false;
  }
}

// Returns a new tree the caller owns, or null with why set. A failing child frees the partly built
// parent first.
plist_t fromValue(const Value& v, int depth, bool uids, std::string* why) {
  if (depth > Plist::kMaxDepth) {
    *why = "nesting too deep";
    return nullptr;
  }
  switch (v.kind()) {
    case Value::Kind::Bool: return plist_new_bool(v.toBool() ? 1 : 0);
    case Value::Kind::Int: return plist_new_uint(uint64_t(v.toInt()));
    case Value::Kind::Real: return plist_new_real(v.toDouble());
    case Value::Kind::String: return plist_new_string(v.string()->c_str());
    case Value::Kind::Date: {
      double rel = v.date()->secondsSince1970 - kEpoch2001;
      // The date must fit int32 seconds from 2001. The whole part is floored and microseconds are
      // rounded: rel -1.25 gives sec -2 and usec 750000. A round-up to 1000000 carries into sec.
      if (!std::isfinite(rel) || rel < -2147483648.0 || rel >= 2147483647.0) {
        *why = "date out of range";
        return nullptr;
      }
      double whole = std::floor(rel);
      int32_t usec = int32_t(std::lround((rel - whole) * 1e6));
      int32_t sec = int32_t(whole);
      if (usec >= 1000000) {
        usec -= 1000000;
        ++sec;
      }
      return plist_new_date(sec, usec);
    }
    case Value::Kind::Data: {
      auto& d = *v.data();
      return plist_new_data(reinterpret_cast<const char*>(d.data()), d.size());
    }
    case Value::Kind::Array: {
      plist_t a = plist_new_array();
      for (auto& e : *v.array()) {
        plist_t n = fromValue(e, depth + 1, uids, why);
        if (!n) {
          plist_free(a);
          return nullptr;
        }
        plist_array_append_item(a, n);
      }
      return a;
    }
    case Value::Kind::Dictionary: {
      uint64_t uid;
      // With uids set, a one-key dictionary holding a non-negative int under kUidKey is written as
      // a UID rather than as a dictionary.
      if (uids && Plist::isUid(v, &uid)) return plist_new_uid(uid);
      plist_t d = plist_new_dict();
      for (auto& [k, e] : *v.dictionary()) {
        // Null entries inside a dictionary are skipped, while a null anywhere else refuses the
        // whole write.
        if (e.isNull()) continue;
        plist_t n = fromValue(e, depth + 1, uids, why);
        if (!n) {
          plist_free(d);
          return nullptr;
        }
        plist_dict_set_item(d, k.c_str(), n);
      }
      return d;
    }
    case Value::Kind::Null: *why = "a null value"; return nullptr;
    case Value::Kind::Object: *why = "an object (use a keyed archive)"; return nullptr;
  }
  return nullptr;
}

}  // namespace

std::optional<Value> Plist::read(const Data& bytes) {
  if (bytes.empty()) {
    KIT_LOGE("property list: empty input");
    return std::nullopt;
  }
  if (bytes.size() > kMaxBytes) {
    KIT_LOGE("property list: %zu bytes is too large", bytes.size());
    return std::nullopt;
  }
  // Anything that does not start with the binary header goes to the XML path.
  bool binary = bytes.size() >= 8 && std::memcmp(bytes.data(), "bplist00", 8) == 0;
  std::string why;
  if (binary ? !BinaryCheck(bytes).ok(&why) : !xmlDepthOk(bytes, &why)) {
    KIT_LOGE("property list refused: %s", why.c_str());
    return std::nullopt;
  }
  plist_t raw = nullptr;
  const char* p = reinterpret_cast<const char*>(bytes.data());
  if (binary)
    plist_from_bin(p, uint32_t(bytes.size()), &raw);
  else
    plist_from_xml(p, uint32_t(bytes.size()), &raw);
  // Owning the root from here on frees it on the failure below as well.
  PlistPtr root(raw);
  if (!root) {
    KIT_LOGE("property list: cannot parse %zu bytes (%s)", bytes.size(),
             binary ? "binary" : "XML");
    return std::nullopt;
  }
  Value out;
  size_t budget = kMaxNodes;
  // A fresh budget of kMaxNodes for each read; running out fails the whole read.
  if (!toValue(root.get(), 0, &out, &budget)) {
    KIT_LOGE("property list: unreadable structure");
    return std::nullopt;
  }
  return out;
}

std::optional<Value> Plist::read(const std::string& text) {
  return read(Data(text.begin(), text.end()));
}

std::optional<Value> Plist::readFile(const std::string& path) {
  auto bytes = kit::readFile(path);
  if (!bytes) return std::nullopt;
  return read(*bytes);
}

std::optional<Data> Plist::write(const Value& value, Format format, bool uidDictionaries) {
  std::string why;
  PlistPtr root(fromValue(value, 0, uidDictionaries, &why));
  if (!root) {
    KIT_LOGE("property list: cannot write %s", why.c_str());
    return std::nullopt;
  }
  char* buf = nullptr;
  uint32_t len = 0;
  if (format == Format::Binary)
    plist_to_bin(root.get(), &buf, &len);
  else
    plist_to_xml(root.get(), &buf, &len);
  if (!buf) {
    KIT_LOGE("property list: the writer failed");
    return std::nullopt;
  }
  // The buffer is copied and then freed with the function that matches the format that produced
  // it.
  Data out(buf, buf + len);
  if (format == Format::Binary)
    plist_to_bin_free(buf);
  else
    plist_to_xml_free(buf);
  return out;
}

std::optional<std::string> Plist::writeXml(const Value& value) {
  auto d = write(value, Format::Xml);
  if (!d) return std::nullopt;
  return std::string(d->begin(), d->end());
}

bool Plist::writeFile(const std::string& path, const Value& value, Format format,
                      unsigned mode) {
  auto d = write(value, format);
  // Fails when either the conversion or the write fails; the file is written only after the bytes
  // are ready.
  return d && writeFileAtomic(path, *d, mode_t(mode));
}

bool Plist::isUid(const Value& v, uint64_t* uid) {
  auto d = v.dictionary();
  // A UID is exactly one entry: a non-negative integer under kUidKey. uid may be null when only
  // the test is wanted.
  if (!d || d->size() != 1) return false;
  auto it = d->find(kUidKey);
  if (it == d->end() || !it->second.isInt() || it->second.toInt() < 0) return false;
  if (uid) *uid = uint64_t(it->second.toInt());
  return true;
}

// The inverse of isUid for values up to INT64_MAX, and what toValue produces for UID nodes.
Value Plist::makeUid(uint64_t uid) {
  Value::Dictionary d;
  d[kUidKey] = Value(int64_t(uid));
  return Value(std::move(d));
}

}  // namespace kit
