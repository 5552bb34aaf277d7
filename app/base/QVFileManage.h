// File operations in and around the Documents folder. Failures answer false; nothing
// throws.
#pragma once

#include <string>

class QVFileManage {
 public:
  static std::string docDirectory();
  // The Documents folder joined with a name ("DIY", "Temp").
  static std::string appendDocDirectory(const std::string& name);
  static bool isfileExists(const std::string& path);
  // True when something exists there already; otherwise makes the directory (its parent
  // must exist) and answers whether that worked.
  static bool createDocDirectory(const std::string& path);
  // True when nothing is there afterwards (a missing path counts as removed).
  static bool removeFile(const std::string& path);
  // Replace the destination: an existing one is removed first. A missing source leaves
  // the destination alone; a file moved or copied onto itself stays as it is (true).
  static bool moveFile(const std::string& from, const std::string& to);
  static bool copyFile(const std::string& from, const std::string& to);
};
