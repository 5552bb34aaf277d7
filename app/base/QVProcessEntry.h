// Steps of the process entry around the application loop: where standard error goes,
// the settings store at launch, and saving it when the program quits normally.
#pragma once

#include <string>

// Standard error to the dated log file in Documents unless "PublishTag" is true;
// answers the log file's path or empty.
std::string qvRedirectLogUnlessPublish();
// Creates and loads the settings store.
void qvStartSettingsStore();
// Writes both settings archives (a quit must not lose what changed since the last
// background entry).
void qvSaveSettingsAtQuit();
