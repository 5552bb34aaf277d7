// Turns the volume keys into two shutter events, up and down, without letting them
// change the volume: while armed it keeps the output volume at the volume it found when
// arming (the launch volume), puts every change straight back and runs the block of the
// key's direction. It arms and disarms itself with the application's activity: armed
// 0.5 s after becoming active, at once when returning from the background, disarmed
// when resigning active. A press while disarmed is left alone.
#pragma once

#include <functional>

#include "platform/foundation/NotificationCenter.h"
#include "platform/media/AudioVolume.h"

class VolumeKeyCapture {
 public:
  using Block = std::function<void()>;
  // Arming moves a volume at either end inside this range, so both keys stay visible.
  static constexpr float kLowestVolume = 0.001f;
  static constexpr float kHighestVolume = 0.999f;
  static constexpr double kArmDelay = 0.5;
  static constexpr double kRelistenDelay = 0.1;

  VolumeKeyCapture();
  ~VolumeKeyCapture();
  VolumeKeyCapture(const VolumeKeyCapture&) = delete;
  VolumeKeyCapture& operator=(const VolumeKeyCapture&) = delete;

  void setVolumeUp(Block block) { volumeUp_ = std::move(block); }
  const Block& volumeUp() const { return volumeUp_; }
  void setVolumeDown(Block block) { volumeDown_ = std::move(block); }
  const Block& volumeDown() const { return volumeDown_; }

  float launchVolume() const { return launchVolume_; }
  bool justEnteredForeGround() const { return justEnteredForeGround_; }
  bool isArmed() const { return armed_; }

  // YES arms (and activates the audio session unless other audio plays); NO disarms
  // and deactivates it. Either way the session is checked again 0.5 s later.
  void setAudioSessionActive(bool active);
  void setAudioSessionActiveYes() { setAudioSessionActive(true); }
  bool checkIsPlaying() const;
  // Deactivates the session while other audio plays, activates it otherwise.
  void doCheckActive();

 private:
  void validate();
  void invalidate();
  void setupVolumeKeyStealer();
  void closeVolumeStealer();
  void regesterNotifycation();
  void unregesterNotifycation();
  void setupLaunchVolume();
  void restoreLaunchVolume() {}
  void volumeListenerCallback(float volume);
  void volumeChanged(bool up);
  void handle_VolumeDidChange();
  void iPodPlaybackStateChanged();

  bool justEnteredForeGround_ = false;
  float launchVolume_ = 0.5f;
  Block volumeUp_, volumeDown_;
  bool armed_ = false;
  kit::AudioVolume::ListenerId listener_ = 0;
  kit::Observation resignActive_, becameActive_, enterForeground_;
  kit::Observation volumeNotice_, playbackNotice_;
};
