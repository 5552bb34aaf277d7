/*
 * Checks kit::loadableModuleEntry on four cases, each asked twice. An entry in the system math
 * library comes back non-null with empty error text. A missing entry, a missing file and a plain
 * text file named like a module each come back null, with a reason that names both the failure and
 * the path.
 */
#include "platform/foundation/LoadableModule.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

#include "tests/support/TestEnv.h"

namespace {

class LoadableModuleTest : public kit_test::KitTest {};

TEST_F(LoadableModuleTest, AnEntryIsFoundOnceAndEveryFailureSaysWhy) {
  const std::string notAModule = dirs().file("notes.so");
  std::ofstream(notAModule) << "not a shared object";
  struct Case {
    std::string path;
    const char* entry;
    const char* reasonHas;  // nullptr: the entry is found
  };
  for (const Case& c : {Case{"libm.so.6", "cos", nullptr}, Case{"libm.so.6", "no_such_entry", "has no no_such_entry"},
                        Case{dirs().file("missing.so"), "entry", "cannot be loaded"},
                        Case{notAModule, "entry", "cannot be loaded"}}) {
    SCOPED_TRACE(c.path + " " + c.entry);
    for (int round = 0; round < 2; ++round) {  // the second answer is the remembered one
      std::string error;
      const void* found = kit::loadableModuleEntry(c.path, c.entry, &error);
      if (!c.reasonHas) {
        EXPECT_NE(found, nullptr);
        EXPECT_TRUE(error.empty());
        continue;
      }
      EXPECT_EQ(found, nullptr);
      EXPECT_NE(error.find(c.reasonHas), std::string::npos) << error;
      EXPECT_NE(error.find(c.path), std::string::npos) << error;
    }
  }
  // The entry is cast to a double-to-double function and called, so only the real cosine symbol
  // gives the same value as std::cos.
  auto* cosine = reinterpret_cast<double (*)(double)>(const_cast<void*>(kit::loadableModuleEntry("libm.so.6", "cos")));
  ASSERT_NE(cosine, nullptr);
  EXPECT_DOUBLE_EQ(cosine(0.5), std::cos(0.5));
}

}  // namespace
