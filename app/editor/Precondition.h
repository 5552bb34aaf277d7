// Always-on precondition checks for the editor's numeric engines. A broken precondition
// is a programming error: the check reports the condition's text and ends the process,
// in release builds too (plain assert would vanish there).
#pragma once

#include <cstdio>
#include <cstdlib>

#define QV_PRECONDITION(cond)                                        \
  do {                                                               \
    if (!(cond)) {                                                   \
      std::fprintf(stderr, "Assertion failed: %s (%s:%d)\n", #cond,  \
                   __FILE__, __LINE__);                              \
      std::abort();                                                  \
    }                                                                \
  } while (0)
