// kit::Archivable: an object that a keyed archive can hold. Each archivable class
// registers a factory under its class name; readers accept only registered classes.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Value.h"

namespace kit {

// What an object writes and reads: a dictionary of its fields by archive key.
// The keyed archiver turns this into "$objects" entries with a "$class" reference.
class Archivable {
 public:
  virtual ~Archivable() = default;
  // The class name stored in the archive ("$classname").
  virtual std::string className() const = 0;
  // The class chain stored with it ("$classes"), most derived first.
  virtual std::vector<std::string> classChain() const { return {className(), "NSObject"}; }
  // Fields by archive key. Nested objects are Values of kind Object.
  virtual Value::Dictionary encode() const = 0;
  // Structural equality; the default compares the encoded fields.
  virtual bool isEqual(const Archivable& other) const {
    return className() == other.className() && encode() == other.encode();
  }
};

using ArchivableFactory = std::function<std::shared_ptr<Archivable>(const Value::Dictionary& fields)>;

// Process-wide registry of archivable classes (the decoding allow-list).
class ArchiveRegistry {
 public:
  static void registerClass(const std::string& className, ArchivableFactory factory);
  static bool isRegistered(const std::string& className);
  // Builds an object from its decoded fields; nullptr when the class is not registered
  // or the factory refuses the fields.
  static std::shared_ptr<Archivable> make(const std::string& className,
                                          const Value::Dictionary& fields);
};

}  // namespace kit
