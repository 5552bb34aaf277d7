// Statistics records: each usage event is one small object that prints itself as one
// line "[id,time,field,...]". The line format is the upload's wire format: the field
// order, separators, the odd blanks and the number formats are fixed. Screens create a
// record when an event ends, fill it, and hand it to Statistics::addActionRecorder.
#pragma once

#include <initializer_list>
#include <string>

// Base of every record: the record id; format() of the base is "[]".
class Recorder {
 public:
  explicit Recorder(int id = 0) : itemID(id) {}
  virtual ~Recorder() = default;
  virtual std::string format() const;

  int itemID;
};

// An event: its action time ("yyyy-MM-dd HH:mm:ss", UTC) is the moment it was created.
class ActionRecorder : public Recorder {
 public:
  explicit ActionRecorder(int id = 0);
  std::string actiontime;

 protected:
  // "[id,time,f1,f2,...]" with every field printed as "%d".
  std::string printFields(std::initializer_list<int> fields) const;
};

// A per-day counter: "[id,day,count]".
class StatRecorder : public Recorder {
 public:
  StatRecorder(int id, std::string day, int count = 0);
  // Parses the text between the brackets of a counter line ("15,2026-12-13,7"). Without
  // two commas the id is -1; numbers that do not read give 0.
  static StatRecorder initWithdata(const std::string& text);
  void addCount() { ++count; }
  std::string format() const override;

  std::string day;
  int count;
};

// The collage editor's gesture and button counts, read by record 51.
class PuzzleActionHelper {
 public:
  PuzzleActionHelper() { clear(); }
  void clear();
  void addAction() { ++addTimes; }
  void deleteAction() { ++deleteTimes; }
  void dbClickAction() { ++dbClickTimes; }
  void longPressAction() { ++longPressTimes; }
  void exchangeAction() { ++exchangeTimes; }
  void zoomAction() { ++zoomTimes; }
  void dragAction() { ++dragTimes; }
  void styleAction() { ++styleTimes; }
  void shuffleAction() { ++shuffleTimes; }
  void filterAction() { ++filterTimes; }

  int addTimes, deleteTimes, dbClickTimes, longPressTimes, exchangeTimes, zoomTimes, dragTimes,
      styleTimes, shuffleTimes, filterTimes;
};

// ---- event records, by id -------------------------------------------------------------

// 3: a saved camera shot; the camera page fills the fields after init.
class TakePhotoRecorder : public ActionRecorder {
 public:
  TakePhotoRecorder() : ActionRecorder(3) {}
  std::string format() const override;
  int cameraViewMode = 0, cameraMode = 0, flashMode = 0, filterID = 0, photoMode = 0,
      shutterMode = 0, timer = 0, manunalFocus = 0, manunalExposure = 0, mode = 0,
      countDownType = 0;
  float zoomScale = 0;
};

// 4: the camera's compare view.
class TakePhotoAndPreviewRecorder : public ActionRecorder {
 public:
  TakePhotoAndPreviewRecorder(int filterID, int save, int compareCount)
      : ActionRecorder(4), filterID(filterID), save(save), compareCount(compareCount) {}
  std::string format() const override { return printFields({filterID, save, compareCount}); }
  int filterID, save, compareCount;
};

// 5: the crop tool.
class ClipRecorder : public ActionRecorder {
 public:
  ClipRecorder(int save, int duration) : ActionRecorder(5), save(save), duration(duration) {}
  std::string format() const override { return printFields({save, duration}); }
  int save, duration;
};

// 6: the auto-enhance editor.
class EnhancePhotoRecorder : public ActionRecorder {
 public:
  EnhancePhotoRecorder(int save, int effectID, int compareCount, int duration)
      : ActionRecorder(6), save(save), effectID(effectID), compareCount(compareCount),
        duration(duration) {}
  std::string format() const override { return printFields({save, effectID, compareCount, duration}); }
  int save, effectID, compareCount, duration;
};

// 7: the face editor; the click counts are added after init.
class FaceBeautyRecorder : public ActionRecorder {
 public:
  FaceBeautyRecorder(int save, int success, int defaultPhoto, int compareCount, int duration,
                     double smoothSkin, double skinTone, double enlargeEye, double slimFace,
                     double faceFlash, double skinColor)
      : ActionRecorder(7), save(save), success(success), clickDefaultPhoto(defaultPhoto),
        compareCount(compareCount), duration(duration), smoothSkin(smoothSkin),
        skinTone(skinTone), enlargeEye(enlargeEye), slimFace(slimFace), faceFlash(faceFlash),
        skinColor(skinColor) {}
  void addSmoothSkinCountAndSkinTonCountAndEnlargeEyeCountAndSlimFaceCountAndFaceFlashClickCountAndSkinColorClickCount(
      int smooth, int skin, int enlarge, int slim, int flash, int color);
  std::string format() const override;
  int save, success, clickDefaultPhoto, compareCount, duration;
  double smoothSkin, skinTone, enlargeEye, slimFace, faceFlash, skinColor;
  int smoothClickCount = 0, skinClickCount = 0, enlargeClickCount = 0, slimFaceClickCount = 0,
      faceFlashClickCount = 0, skinColorClickCount = 0;
};

// 8: the filter editor (printed: save, duration, filter).
class PhotoFilterRecorder : public ActionRecorder {
 public:
  PhotoFilterRecorder(int save, int filterID, int duration)
      : ActionRecorder(8), save(save), filterID(filterID), duration(duration) {}
  std::string format() const override { return printFields({save, duration, filterID}); }
  int save, filterID, duration;
};

// 9: the paint-selection editor.
class DravoRecorder : public ActionRecorder {
 public:
  DravoRecorder(int save, int effectID, int useMutiFingerScale, int useMutiFingerMove,
                int duration, int add, int erase, int preview)
      : ActionRecorder(9), save(save), effectID(effectID), useMutiFingerScale(useMutiFingerScale),
        useMutiFingerMove(useMutiFingerMove), duration(duration), dravoClickCount(add),
        eraseClickCount(erase), previewClickCount(preview) {}
  std::string format() const override;
  int save, effectID, useMutiFingerScale, useMutiFingerMove, duration, dravoClickCount,
      eraseClickCount, previewClickCount;
};

// 10: the edit hub.
class EditPhotoRecorder : public ActionRecorder {
 public:
  EditPhotoRecorder(int save, int duration) : ActionRecorder(10), save(save), duration(duration) {}
  std::string format() const override { return printFields({save, duration}); }
  int save, duration;
};

// 17: a statistics period; the time field is the given moment (the period end).
class CameraUseTimeRecorder : public ActionRecorder {
 public:
  CameraUseTimeRecorder(const std::string& startTime, int duration)
      : ActionRecorder(17), duration(duration) {
    actiontime = startTime;
  }
  std::string format() const override { return printFields({duration}); }
  int duration;
};

// 18: a share (80 and 81 reuse it with their own ids).
class ShareRecorder : public ActionRecorder {
 public:
  ShareRecorder(int snsID, int success) : ActionRecorder(18), snsID(snsID), success(success) {}
  std::string format() const override { return printFields({snsID, success}); }
  int snsID, success;
};

// 19: the camera in send-back mode for the chat app.
class TovanuCallRecorder : public ActionRecorder {
 public:
  TovanuCallRecorder(int filterID, int takedPhoto)
      : ActionRecorder(19), filterID(filterID), takedPhoto(takedPhoto) {}
  std::string format() const override { return printFields({filterID, takedPhoto}); }
  int filterID, takedPhoto;
};

// 20: the welcome pages; this line has no action time.
class WelcomeStat : public ActionRecorder {
 public:
  explicit WelcomeStat(int duration) : ActionRecorder(20), duration(duration) {}
  std::string format() const override;
  int duration;
};

// 22: the tilt-shift editor.
class PhotoJinShenRecorder : public ActionRecorder {
 public:
  PhotoJinShenRecorder(int save, int effectID, int duration)
      : ActionRecorder(22), save(save), effectID(effectID), duration(duration) {}
  std::string format() const override { return printFields({save, effectID, duration}); }
  int save, effectID, duration;
};

// 40: about page counts (created by no path).
class SettingAboutRecord : public ActionRecorder {
 public:
  SettingAboutRecord(int sinaCount, int yomiCount, int vistrelCount)
      : ActionRecorder(40), sinaCount(sinaCount), yomiCount(yomiCount), vistrelCount(vistrelCount) {}
  std::string format() const override { return printFields({sinaCount, yomiCount, vistrelCount}); }
  int sinaCount, yomiCount, vistrelCount;
};

// A record with one int field after the time (41-46, 48, 49).
class SingleValueRecord : public ActionRecorder {
 public:
  SingleValueRecord(int id, int value) : ActionRecorder(id), value(value) {}
  std::string format() const override { return printFields({value}); }
  int value;
};

// 41: encouragement (created by no path).
class SettingEncourageRecord : public SingleValueRecord {
 public:
  explicit SettingEncourageRecord(int success) : SingleValueRecord(41, success) {}
  int& success() { return value; }
};
// 42: feedback form (1 sent, 0 left without sending).
class SettingOpinionRecord : public SingleValueRecord {
 public:
  explicit SettingOpinionRecord(int success) : SingleValueRecord(42, success) {}
  int& success() { return value; }
};
// 43: version check from the about page.
class SettingVersionRecord : public SingleValueRecord {
 public:
  explicit SettingVersionRecord(int success) : SingleValueRecord(43, success) {}
  int& success() { return value; }
};
// 44: skin changed (the mode after the change).
class SettingSkinRecord : public SingleValueRecord {
 public:
  explicit SettingSkinRecord(int skinID) : SingleValueRecord(44, skinID) {}
  int& skinID() { return value; }
};
// 45: follow-Sina-Weibo presses during a settings visit.
class SettingSinaRecord : public SingleValueRecord {
 public:
  explicit SettingSinaRecord(int count) : SingleValueRecord(45, count) {}
  int& count() { return value; }
};
// 46: follow-the-firm's-microblog presses during a settings visit.
class SettingYomiRecord : public SingleValueRecord {
 public:
  explicit SettingYomiRecord(int count) : SingleValueRecord(46, count) {}
  int& count() { return value; }
};
// 48: product web page opened from the about page.
class SettingVistrelWebRecord : public SingleValueRecord {
 public:
  explicit SettingVistrelWebRecord(int count) : SingleValueRecord(48, count) {}
  int& count() { return value; }
};
// 49: welcome pages replayed from the about page.
class SettingWelcomeRecord : public SingleValueRecord {
 public:
  explicit SettingWelcomeRecord(int count) : SingleValueRecord(49, count) {}
  int& count() { return value; }
};

// A record with no field after the time (47, 53, 55, 56, 57).
class MarkerRecord : public ActionRecorder {
 public:
  explicit MarkerRecord(int id) : ActionRecorder(id) {}
  std::string format() const override { return printFields({}); }
};
// 47: about page opened.
class SettingAboutNewRecord : public MarkerRecord {
 public:
  SettingAboutNewRecord() : MarkerRecord(47) {}
};
// 53: the library reported a deletion.
class DeleteCallBackRecord : public MarkerRecord {
 public:
  DeleteCallBackRecord() : MarkerRecord(53) {}
};
// 55, 56, 57: created by no path.
class CameraFilterButtonRecord : public MarkerRecord {
 public:
  CameraFilterButtonRecord() : MarkerRecord(55) {}
};
class ShareButtonRecord : public MarkerRecord {
 public:
  ShareButtonRecord() : MarkerRecord(56) {}
};
class PuzzleButtonRecord : public MarkerRecord {
 public:
  PuzzleButtonRecord() : MarkerRecord(57) {}
};

// 50: the collage editor on leaving (printed order differs from the init's).
class PuzzleEditRecord : public ActionRecorder {
 public:
  PuzzleEditRecord(int save, int picNum, int resultPicNum, int shuffleNum, int filterStyle,
                   int styleName)
      : ActionRecorder(50), save(save), picNum(picNum), resultPicNum(resultPicNum),
        shuffleNum(shuffleNum), filterStyle(filterStyle), styleEnum(styleName) {}
  std::string format() const override {
    return printFields({save, picNum, filterStyle, styleEnum, resultPicNum, shuffleNum});
  }
  int save, picNum, resultPicNum, shuffleNum, filterStyle, styleEnum;
};

// 51: the collage editor's gestures, read from the shared helper when the line is made.
class PuzzleActionRecord : public ActionRecorder {
 public:
  explicit PuzzleActionRecord(int save) : ActionRecorder(51), save(save) {}
  std::string format() const override;
  int save;
};

// 52: delete pressed in the viewer.
class DeletePhotoRecord : public ActionRecorder {
 public:
  DeletePhotoRecord(int type, int success) : ActionRecorder(52), type(type), success(success) {}
  std::string format() const override { return printFields({type, success}); }
  int type, success;
};

// 58: the tips list on leaving.
class SkillRecord : public ActionRecorder {
 public:
  SkillRecord(int type, int detail, int up, int down)
      : ActionRecorder(58), type(type), detail(detail), up(up), down(down) {}
  std::string format() const override { return printFields({type, detail, up, down}); }
  int type, detail, up, down;
};

// 59: a tips detail page on leaving.
class SkillDetailRecord : public ActionRecorder {
 public:
  SkillDetailRecord(int recordid, int shareTime)
      : ActionRecorder(59), recordid(recordid), shareTime(shareTime) {}
  std::string format() const override { return printFields({recordid, shareTime}); }
  int recordid, shareTime;
};

// 60: album enumeration done (0) or library changed (1).
class AlbumLibrayRecord : public ActionRecorder {
 public:
  AlbumLibrayRecord(int type, int album, int photo)
      : ActionRecorder(60), type(type), album(album), photo(photo) {}
  std::string format() const override { return printFields({type, album, photo}); }
  int type, album, photo;
};

// 70: recommend-to-friends page on leaving.
class SettingShareToFriendRecord : public ActionRecorder {
 public:
  SettingShareToFriendRecord(int sina, int hl, int yomi, int pallowin)
      : ActionRecorder(70), sina(sina), hl(hl), yomi(yomi), pallowin(pallowin) {}
  std::string format() const override { return printFields({sina, hl, yomi, pallowin}); }
  int sina, hl, yomi, pallowin;
};

// 71: crop tool buttons.
class PhotoClipButtonRecord : public ActionRecorder {
 public:
  PhotoClipButtonRecord(int save, int result, int rectangle, int square, int rotate)
      : ActionRecorder(71), save(save), result(result), rectangle(rectangle), square(square),
        rotate(rotate) {}
  std::string format() const override { return printFields({save, result, rectangle, square, rotate}); }
  int save, result, rectangle, square, rotate;
};

// 72: tilt-shift shape buttons.
class PhotoJinShenButtonRecorder : public ActionRecorder {
 public:
  PhotoJinShenButtonRecorder(int save, int line, int round, int ellipse)
      : ActionRecorder(72), save(save), line(line), round(round), ellipse(ellipse) {}
  std::string format() const override { return printFields({save, line, round, ellipse}); }
  // The shape counts: straight line, round, ellipse.
  int save, line, round, ellipse;
};

// 75: filter library on leaving.
class SettingFilterMgrRecord : public ActionRecorder {
 public:
  SettingFilterMgrRecord(int change, int reset) : ActionRecorder(75), change(change), reset(reset) {}
  std::string format() const override { return printFields({change, reset}); }
  int change, reset;
};

// 76: one change in the filter model (0 added to favourites .. 4 hidden).
class SettingFilterChangeRecord : public ActionRecorder {
 public:
  SettingFilterChangeRecord(int filterID, int status)
      : ActionRecorder(76), filterID(filterID), status(status) {}
  std::string format() const override { return printFields({filterID, status}); }
  int filterID, status;
};

// 77: the filter library's state on leaving, with the filter model's text.
class SettingFilterInfoRecord : public ActionRecorder {
 public:
  SettingFilterInfoRecord(int groupCount, int favorate, std::string filterInfo)
      : ActionRecorder(77), groupCount(groupCount), favorate(favorate),
        filterInfo(std::move(filterInfo)) {}
  std::string format() const override;
  int groupCount, favorate;
  std::string filterInfo;
};

// 80: a recommend-to-friends post; 81: a tips page shared.
class ShareToFriendShareRecord : public ShareRecorder {
 public:
  ShareToFriendShareRecord(int snsID, int success) : ShareRecorder(snsID, success) { itemID = 80; }
};
class ShareSkillRecord : public ShareRecorder {
 public:
  ShareSkillRecord(int snsID, int success) : ShareRecorder(snsID, success) { itemID = 81; }
};

// 1: the device-information line that opens every upload. It has no action time; the
// day is the current day when the line is printed.
class PhoneInfo : public Recorder {
 public:
  PhoneInfo(std::string osVersion, std::string cameraVersion, std::string phoneModel,
            std::string imei, int albumCount, int photoCount, int skintype);
  // The line for this device now: system version, Statistics::getAppVersion, the machine
  // name with "," made "_", the device id, the album counts kept by Statistics and the
  // given skin mode.
  static PhoneInfo current(int skintype);
  std::string format() const override;

  std::string osVersion, cameraVersion, phoneModel, imei;
  int albumCount, photoCount;
  int chanelid;  // Info "APPChannelId", 0 when missing
  int skintype;
  // The name of the system time zone ("Asia/Shanghai"); "UTC" when it cannot be told.
  static std::string systemTimeZoneName();
};
