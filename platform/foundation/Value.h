// kit::Value: the property-list value tree every layer passes around (settings,
// plists, archives, notification user info). BOOL and numbers are kept apart, as the
// stored files tell them apart.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace kit {

class Archivable;

// Seconds since 1970-01-01 UTC. A distinct type so a date never reads as a plain number.
struct Date {
  double secondsSince1970 = 0;
  bool operator==(const Date&) const = default;
  auto operator<=>(const Date&) const = default;
};

using Data = std::vector<uint8_t>;

class Value {
 public:
  enum class Kind { Null, Bool, Int, Real, String, Date, Data, Array, Dictionary, Object };
  using Array = std::vector<Value>;
  using Dictionary = std::map<std::string, Value>;
  using ObjectPtr = std::shared_ptr<Archivable>;

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  Value(int i) : v_(int64_t(i)) {}
  Value(int64_t i) : v_(i) {}
  Value(double d) : v_(d) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(kit::Date d) : v_(d) {}
  Value(Data d) : v_(std::move(d)) {}
  Value(Array a) : v_(std::move(a)) {}
  Value(Dictionary d) : v_(std::move(d)) {}
  Value(ObjectPtr o) : v_(std::move(o)) {}
  template <class T, class = std::enable_if_t<std::is_base_of_v<Archivable, T>>>
  Value(std::shared_ptr<T> o) : v_(ObjectPtr(std::move(o))) {}

  Kind kind() const { return Kind(v_.index()); }
  bool isNull() const { return kind() == Kind::Null; }
  bool isBool() const { return kind() == Kind::Bool; }
  bool isInt() const { return kind() == Kind::Int; }
  bool isReal() const { return kind() == Kind::Real; }
  bool isNumber() const { return isBool() || isInt() || isReal(); }
  bool isString() const { return kind() == Kind::String; }
  bool isDate() const { return kind() == Kind::Date; }
  bool isData() const { return kind() == Kind::Data; }
  bool isArray() const { return kind() == Kind::Array; }
  bool isDictionary() const { return kind() == Kind::Dictionary; }
  bool isObject() const { return kind() == Kind::Object; }

  // Lenient readers in the platform's manner: numbers convert among themselves
  // (any non-zero number is true), anything else gives the fallback.
  bool toBool(bool fallback = false) const;
  int64_t toInt(int64_t fallback = 0) const;
  double toDouble(double fallback = 0) const;
  // Text for strings; empty (or fallback) for anything else.
  std::string toString(std::string fallback = {}) const;

  // Strict accessors: nullptr when the kind differs.
  const std::string* string() const { return std::get_if<std::string>(&v_); }
  const kit::Date* date() const { return std::get_if<kit::Date>(&v_); }
  const Data* data() const { return std::get_if<Data>(&v_); }
  const Array* array() const { return std::get_if<Array>(&v_); }
  Array* array() { return std::get_if<Array>(&v_); }
  const Dictionary* dictionary() const { return std::get_if<Dictionary>(&v_); }
  Dictionary* dictionary() { return std::get_if<Dictionary>(&v_); }
  const ObjectPtr* object() const { return std::get_if<ObjectPtr>(&v_); }
  template <class T>
  std::shared_ptr<T> objectAs() const {
    auto o = object();
    return o ? std::dynamic_pointer_cast<T>(*o) : nullptr;
  }

  // Dictionary conveniences; reading a missing key (or from a non-dictionary) gives null.
  const Value& operator[](const std::string& key) const;
  bool contains(const std::string& key) const;
  // Makes this a dictionary when it is null, then sets (a null value removes the key).
  void set(const std::string& key, Value v);
  size_t size() const;  // elements of an array or dictionary, bytes of data, else 0

  bool operator==(const Value& o) const;
  bool operator!=(const Value& o) const { return !(*this == o); }

  // A short human-readable form for logs and test failures (never includes data bytes).
  std::string debugString() const;

 private:
  std::variant<std::monostate, bool, int64_t, double, std::string, kit::Date, Data, Array,
               Dictionary, ObjectPtr>
      v_;
};

}  // namespace kit
