// Stopping on a broken assumption. A failed check is a programming error, not a failure
// a caller can handle: it logs what broke and where, then ends the process, in release
// builds too (a plain assert vanishes there).
//
//   KIT_CHECK(count > 0);                      // reports the condition's text
//   KIT_CHECK(image.bpp == 4, "bpp == 4");     // reports the given text instead
//   KIT_FAIL("framebuffer incomplete");        // no condition: always stops
//   KIT_DCHECK(cheapInvariant());              // debug builds only
//   KIT_CHECK_MAIN_THREAD("adding a subview");  // stops off the run loop's thread
//   KIT_CHECK_THREAD(onMyQueue(), "a write off the library's thread");
//
// Thread checks stay on in every build (tests and release alike): each is a
// thread-local or thread-id comparison, and a broken thread rule shows as a rare,
// unrepeatable fault that only a check at the entry point catches.
#pragma once

namespace kit {

// Logs "Check failed: <what>" as an error line, writes "Check failed: <what> (<file>:<line>)"
// to standard error, then aborts.
[[noreturn]] void checkFailed(const char* file, int line, const char* what);

// Stops (as a failed check naming `what`) unless the calling thread is the run loop's
// main thread.
void checkMainThread(const char* file, int line, const char* what);

}  // namespace kit

#define KIT_CHECK_1(cond) KIT_CHECK_2(cond, #cond)
#define KIT_CHECK_2(cond, what)                                      \
  do {                                                               \
    if (!(cond)) ::kit::checkFailed(__FILE__, __LINE__, what);       \
  } while (0)
#define KIT_CHECK_PICK(_1, _2, name, ...) name
#define KIT_CHECK(...) KIT_CHECK_PICK(__VA_ARGS__, KIT_CHECK_2, KIT_CHECK_1, unused)(__VA_ARGS__)
#define KIT_FAIL(what) ::kit::checkFailed(__FILE__, __LINE__, what)

#define KIT_CHECK_MAIN_THREAD(what) ::kit::checkMainThread(__FILE__, __LINE__, what)
#define KIT_CHECK_THREAD(onRightThread, what) KIT_CHECK(onRightThread, what)
// The former name of KIT_CHECK_MAIN_THREAD, on in every build like it.
#define KIT_DCHECK_MAIN_THREAD(what) KIT_CHECK_MAIN_THREAD(what)

#ifdef NDEBUG
#define KIT_DCHECK(...) \
  do {                  \
  } while (0)
#else
#define KIT_DCHECK(...) KIT_CHECK(__VA_ARGS__)
#endif
