#include "platform/foundation/Value.h"

#include <cmath>
#include <sstream>

#include "platform/foundation/Archivable.h"

namespace kit {

// Strings, dates, data and containers give the fallback, so a stored "YES" string does not read as
// true.
bool Value::toBool(bool fallback) const {
  switch (kind()) {
    case Kind::Bool: return std::get<bool>(v_);
    case Kind::Int: return std::get<int64_t>(v_) != 0;
    case Kind::Real: return std::get<double>(v_) != 0;
    default: return fallback;
  }
}

// A double is clamped before conversion, since casting one outside the int64 range is undefined.
// For example 1e19 gives INT64_MAX, -1e19 gives INT64_MIN and 3.9 truncates to 3. NaN gives 0, not
// the fallback.
int64_t Value::toInt(int64_t fallback) const {
  switch (kind()) {
    case Kind::Bool: return std::get<bool>(v_) ? 1 : 0;
    case Kind::Int: return std::get<int64_t>(v_);
    case Kind::Real: {
      double d = std::get<double>(v_);
      if (std::isnan(d)) return 0;
      if (d >= 9.2e18) return INT64_MAX;
      if (d <= -9.2e18) return INT64_MIN;
      return int64_t(d);
    }
    default: return fallback;
  }
}

// Only this reader accepts a date, giving its seconds since 1970.
double Value::toDouble(double fallback) const {
  switch (kind()) {
    case Kind::Bool: return std::get<bool>(v_) ? 1 : 0;
    case Kind::Int: return double(std::get<int64_t>(v_));
    case Kind::Real: return std::get<double>(v_);
    case Kind::Date: return std::get<kit::Date>(v_).secondsSince1970;
    default: return fallback;
  }
}

std::string Value::toString(std::string fallback) const {
  if (auto s = string()) return *s;
  return fallback;
}

// A static null lets the method return a reference even when the key or the dictionary is missing.
const Value& Value::operator[](const std::string& key) const {
  static const Value null;
  auto d = dictionary();
  if (!d) return null;
  auto it = d->find(key);
  return it == d->end() ? null : it->second;
}

bool Value::contains(const std::string& key) const {
  auto d = dictionary();
  return d && d->count(key);
}

// A null value becomes an empty dictionary first, so set works on a fresh Value. Any other
// non-dictionary kind is left as it is and the call does nothing.
void Value::set(const std::string& key, Value v) {
  if (isNull()) v_ = Dictionary{};
  auto d = dictionary();
  if (!d) return;
  if (v.isNull())
    d->erase(key);
  else
    (*d)[key] = std::move(v);
}

size_t Value::size() const {
  if (auto a = array()) return a->size();
  if (auto d = dictionary()) return d->size();
  if (auto d = data()) return d->size();
  return 0;
}

// Two null object pointers, or two that point at the same object, are equal without calling
// isEqual. A null pointer never equals a non-null one.
bool Value::operator==(const Value& o) const {
  if (kind() != o.kind()) return false;
  if (isObject()) {
    auto& a = std::get<ObjectPtr>(v_);
    auto& b = std::get<ObjectPtr>(o.v_);
    if (a == b) return true;
    if (!a || !b) return false;
    return a->isEqual(*b);
  }
  return v_ == o.v_;
}

// Real values use the stream's default formatting of six significant digits. Data shows only its
// byte count.
std::string Value::debugString() const {
  std::ostringstream out;
  switch (kind()) {
    case Kind::Null: out << "null"; break;
    case Kind::Bool: out << (std::get<bool>(v_) ? "YES" : "NO"); break;
    case Kind::Int: out << std::get<int64_t>(v_); break;
    case Kind::Real: out << std::get<double>(v_); break;
    case Kind::String: out << '"' << std::get<std::string>(v_) << '"'; break;
    case Kind::Date: out << "date(" << std::get<kit::Date>(v_).secondsSince1970 << ")"; break;
    case Kind::Data: out << "<" << std::get<Data>(v_).size() << " bytes>"; break;
    case Kind::Array: {
      out << "(";
      bool first = true;
      for (auto& e : std::get<Array>(v_)) {
        out << (first ? "" : ", ") << e.debugString();
        first = false;
      }
      out << ")";
      break;
    }
    case Kind::Dictionary: {
      out << "{";
      bool first = true;
      for (auto& [k, e] : std::get<Dictionary>(v_)) {
        out << (first ? "" : ", ") << k << " = " << e.debugString();
        first = false;
      }
      out << "}";
      break;
    }
    case Kind::Object: {
      auto& o = std::get<ObjectPtr>(v_);
      out << "<" << (o ? o->className() : std::string("nil")) << ">";
      break;
    }
  }
  return out.str();
}

}  // namespace kit
