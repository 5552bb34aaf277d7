/*
 * Turns each statistics record into its wire line. Most event records go through printFields,
 * which puts every field after the id and time as "%d". Records with floats, strings, fixed blanks
 * or no time use their own format strings instead. The file also parses stored per-day counter
 * lines, and it gathers the device line (record 1) from QVDevice, Statistics and the system time
 * zone.
 */
#include "app/base/Recorder.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/base/QVDevice.h"
#include "app/base/Statistics.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/Files.h"
#include "platform/foundation/StringFormat.h"

namespace {

using kit::formatString;

// The leading decimal number of a text, 0 when there is none (the platform's intValue).
int leadingInt(const std::string& text) { return int(std::strtol(text.c_str(), nullptr, 10)); }

}  // namespace

std::string Recorder::format() const { return "[]"; }

// The time is stamped at construction; CameraUseTimeRecorder overwrites it with a given moment.
ActionRecorder::ActionRecorder(int id) : Recorder(id), actiontime(Statistics::currentTime()) {}

std::string ActionRecorder::printFields(std::initializer_list<int> fields) const {
  // For example, id 5, time t and fields {1, 30} give "[5,t,1,30]".
  std::string out = formatString("[%d,%s", itemID, actiontime.c_str());
  for (int f : fields) out += formatString(",%d", f);
  return out + "]";
}

StatRecorder::StatRecorder(int id, std::string day, int count)
    : Recorder(id), day(std::move(day)), count(count) {}

StatRecorder StatRecorder::initWithdata(const std::string& text) {
  auto first = text.find(',');
  // The second comma is searched only after a first one; with fewer than two commas the parse
  // fails.
  auto second = first == std::string::npos ? first : text.find(',', first + 1);
  if (second == std::string::npos) return StatRecorder(-1, "", 0);
  // For "15,2026-12-13,7" this gives id 15, day "2026-12-13" and count 7. A tail such as "7,9"
  // reads as 7, since only its leading number counts.
  return StatRecorder(leadingInt(text.substr(0, first)), text.substr(first + 1, second - first - 1),
                      leadingInt(text.substr(second + 1)));
}

std::string StatRecorder::format() const {
  return formatString("[%d,%s,%d]", itemID, day.c_str(), count);
}

void PuzzleActionHelper::clear() {
  // All ten counters are zeroed together; the constructor relies on this to set them.
  addTimes = deleteTimes = dbClickTimes = longPressTimes = exchangeTimes = zoomTimes = dragTimes =
      styleTimes = shuffleTimes = filterTimes = 0;
}

std::string TakePhotoRecorder::format() const {
  std::string out = printFields({cameraViewMode, cameraMode, flashMode, filterID, photoMode,
                                 shutterMode, timer, manunalFocus, manunalExposure, mode,
                                 countDownType});
  // printFields ends with "]", which is dropped so the float can follow; a zoom of 1.5 ends the
  // line with ",1.500000]".
  out.pop_back();  // the zoom follows the integers
  return out + formatString(",%f]", double(zoomScale));
}

void FaceBeautyRecorder::
    addSmoothSkinCountAndSkinTonCountAndEnlargeEyeCountAndSlimFaceCountAndFaceFlashClickCountAndSkinColorClickCount(
        int smooth, int skin, int enlarge, int slim, int flash, int color) {
  // The counts replace the current values rather than adding to them.
  smoothClickCount = smooth;
  skinClickCount = skin;
  enlargeClickCount = enlarge;
  slimFaceClickCount = slim;
  faceFlashClickCount = flash;
  skinColorClickCount = color;
}

std::string FaceBeautyRecorder::format() const {
  // The blanks before the sixth slider value and the last click count are part of the
  // wire format.
  return formatString("[%d,%s,%d,%d,%d,%d,%d,%f,%f,%f,%f,%f, %f,%d,%d,%d,%d,%d, %d]", itemID,
                    actiontime.c_str(), save, success, clickDefaultPhoto, compareCount, duration,
                    smoothSkin, skinTone, enlargeEye, slimFace, faceFlash, skinColor,
                    smoothClickCount, skinClickCount, enlargeClickCount, slimFaceClickCount,
                    faceFlashClickCount, skinColorClickCount);
}

std::string DravoRecorder::format() const {
  return formatString("[%d,%s,%d,%d,%d,%d,%d, %d,%d,%d]", itemID, actiontime.c_str(), save,
                    effectID, useMutiFingerScale, useMutiFingerMove, duration, dravoClickCount,
                    eraseClickCount, previewClickCount);
}

// Only the id and duration are printed, although a time is stamped at construction.
std::string WelcomeStat::format() const { return formatString("[%d,%d]", itemID, duration); }

std::string PuzzleActionRecord::format() const {
  // The shared helper is read when the line is made, so the counts are those at formatting time.
  // The style, shuffle and filter counts come before the add count.
  const PuzzleActionHelper& h = Statistics::puzzleActionHelper();
  return printFields({save, h.styleTimes, h.shuffleTimes, h.filterTimes, h.addTimes,
                      h.deleteTimes, h.dbClickTimes, h.longPressTimes, h.exchangeTimes,
                      h.zoomTimes, h.dragTimes});
}

std::string SettingFilterInfoRecord::format() const {
  // The filter model's text goes into the line verbatim, commas included.
  return formatString("[%d,%s,%d,%d,%s]", itemID, actiontime.c_str(), groupCount, favorate,
                    filterInfo.c_str());
}

PhoneInfo::PhoneInfo(std::string osVersion, std::string cameraVersion, std::string phoneModel,
                     std::string imei, int albumCount, int photoCount, int skintype)
    : Recorder(1), osVersion(std::move(osVersion)), cameraVersion(std::move(cameraVersion)),
      phoneModel(std::move(phoneModel)), imei(std::move(imei)), albumCount(albumCount),
      photoCount(photoCount), chanelid(0), skintype(skintype) {
  // The member starts at 0 and then takes the channel id from Statistics.
  chanelid = Statistics::channelId();
}

std::string PhoneInfo::format() const {
  // The day and the time zone are taken when the line is printed, not when the record was built.
  return formatString("[%d,%s,%s,%s,%s,%d,%d,%d,%s,%s,%d]", itemID, osVersion.c_str(),
                    cameraVersion.c_str(), phoneModel.c_str(), imei.c_str(), albumCount,
                    photoCount, chanelid, Statistics::currentDay().c_str(),
                    systemTimeZoneName().c_str(), skintype);
}

PhoneInfo PhoneInfo::current(int skintype) {
  std::string model = QVDevice::machineNameInternal();
  // A comma inside a field would add a field to the line.
  std::replace(model.begin(), model.end(), ',', '_');
  const Statistics& stats = Statistics::instance();
  return PhoneInfo(kit::Device::systemVersion(), Statistics::getAppVersion(), model,
                   QVDevice::getdeviceUID(), stats.albumCount(), stats.systemPhotosCount(),
                   skintype);
}

std::string PhoneInfo::systemTimeZoneName() {
  // A leading ':' is stripped and any path up to "zoneinfo/" (9 characters) is cut, so
  // ":/usr/share/zoneinfo/Asia/Shanghai" gives "Asia/Shanghai".
  if (const char* tz = std::getenv("TZ"); tz && *tz) {
    std::string name = tz[0] == ':' ? tz + 1 : tz;
    auto zoneinfo = name.find("zoneinfo/");
    if (zoneinfo != std::string::npos) name = name.substr(zoneinfo + 9);
    // A rule such as "EST5EDT,M3.2.0,M11.1.0" names no zone, and its commas would add
    // fields to the device line: the system's own zone is used instead.
    if (!name.empty() && name.find(',') == std::string::npos) return name;
  }
  // Only the first line of the file is used; an empty line falls through to the next source.
  if (auto text = kit::readTextFile("/etc/timezone")) {
    std::string name = text->substr(0, text->find('\n'));
    if (!name.empty()) return name;
  }
  std::error_code ec;
  // When /etc/localtime is no symlink, `ec` is set and the result is ignored.
  std::string target = std::filesystem::read_symlink("/etc/localtime", ec).string();
  auto zoneinfo = target.find("zoneinfo/");
  if (!ec && zoneinfo != std::string::npos) return target.substr(zoneinfo + 9);
  // This is used when no source names a zone.
  return "UTC";
}
