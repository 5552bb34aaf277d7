// Device, system version and language facts as the compact integer codes the rest of
// the program tests (low-end previews, newer platform operations, share-bar order).
// The facts themselves come from kit::Device (configuration on the desktop).
#pragma once

#include <string>
#include <vector>

namespace kit {
class View;
}

class QVDevice {
 public:
  // The system version text read as a number ("6.0.1" -> 6.0).
  static float systemVersion();
  // 1 for "4.0...", 2 for "5.0...", 3 for "6.0...", 0 for anything else.
  static int osVersion();
  // The device-model code of the machine name (0 unknown; 12 and up are the models
  // that get full-quality previews).
  static int deviceType();
  static std::string machineNameInternal();
  static std::string getdeviceUID();
  // 2 for "zh-Hans"/"zh-Hant", 4 for "en", 22 otherwise.
  static int language();
  // "1" for Chinese, "2" for English, "0" otherwise.
  static std::string GetLanguageID();
  // The first preferred language.
  static std::string languageString();
  static std::vector<std::string> supportLanguages();
  // "system version: ...; device name: ...; device UID: ...; appversion: v... (build ...)"
  static std::string info();

  // Turns off a view's translation of autoresizing masks into layout constraints on
  // system version codes above 2. The view layer lays views out by frames and
  // autoresizing masks alone and has no constraint engine, so there is nothing to turn
  // off: callers keep the call, and it changes nothing.
  static void translatesAutoresizingMaskIntoConstraints(kit::View* view);

  // "v<CFBundleVersion> (build <PublishCodeVersion>)" from the Info dictionary.
  static std::string appVersionText();
};
