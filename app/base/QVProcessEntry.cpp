#include "app/base/QVProcessEntry.h"

#include "app/base/QVSettingManager.h"
#include "platform/foundation/LogFile.h"

std::string qvRedirectLogUnlessPublish() { return kit::redirectStandardErrorUnlessPublish(); }

void qvStartSettingsStore() { QVSettingManager::defaultManager(); }

void qvSaveSettingsAtQuit() {
  QVSettingManager::flushSetting();
  QVSettingManager::flushShare();
}
