// Steps of the process entry around the application loop: where standard error goes,
// the settings store at launch, and saving it when the program quits normally.
#pragma once

#include <string>

// Standard error to the dated log file in Documents unless "PublishTag" is true;
// answers the log file's path or empty.
std::string qvRedirectLogUnlessPublish();
// An exception that nobody caught is logged (its text, then the call stack) before the
// process ends.
void qvInstallUncaughtExceptionHandler();
// The two log lines of an uncaught exception, given its text and the stack's lines.
void uncaughtExceptionHandler(const std::string& what, const std::string& stack);
// Creates and loads the settings store.
void qvStartSettingsStore();
// Writes both settings archives (a quit must not lose what changed since the last
// background entry).
void qvSaveSettingsAtQuit();
