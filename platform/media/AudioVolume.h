// The output volume and the audio session as the program sees them. No mixer is
// touched: the volume is a number 0..1 that the hardware volume keys (the shell's keys)
// step by 1/16 and the program may set.
//
// Every change of the volume, whoever makes it, calls the hardware-volume listeners on
// the next turn of the main loop and, while volume notices are generated, posts
// kAudioVolumeDidChange on the default NotificationCenter then too. The session can be made
// active or inactive; other audio never plays here unless a test says so.
#pragma once

#include <cstdint>
#include <functional>
#include <map>

namespace kit {

// The volume changed (no user info). Posted only while notices are generated.
inline constexpr const char* kAudioVolumeDidChange = "kit.audio.volumeDidChange";
// Other audio started or stopped (no user info). Posted only while notices are generated.
inline constexpr const char* kAudioPlaybackStateDidChange = "kit.audio.playbackStateDidChange";

class AudioVolume {
 public:
  using ListenerId = uint64_t;
  using Listener = std::function<void(float volume)>;
  static constexpr float kKeyStep = 1.0f / 16;

  static AudioVolume& shared();
  // Tests: volume 0.5, inactive, no listeners, no notices, no other audio.
  static void resetShared();

  float outputVolume() const { return volume_; }
  // Clamped to 0..1; a change calls the listeners and posts the notice.
  void setOutputVolume(float volume);
  // A hardware key: one step up or down (clamped).
  void pressVolumeUp() { setOutputVolume(volume_ + kKeyStep); }
  void pressVolumeDown() { setOutputVolume(volume_ - kKeyStep); }

  ListenerId addVolumeListener(Listener listener);
  void removeVolumeListener(ListenerId id);
  size_t listenerCount() const { return listeners_.size(); }

  // Counted: notices are posted while begin calls outnumber end calls.
  void beginGeneratingNotifications() { ++noticeCount_; }
  void endGeneratingNotifications() {
    if (noticeCount_ > 0) --noticeCount_;
  }
  bool isGeneratingNotifications() const { return noticeCount_ > 0; }

  // The audio session.
  bool setActive(bool active) {
    active_ = active;
    return true;
  }
  bool isActive() const { return active_; }
  bool isOtherAudioPlaying() const { return otherAudioPlaying_; }
  // Tests: another program starts or stops playing (posts the playback notice).
  void setOtherAudioPlaying(bool playing);

 private:
  AudioVolume() = default;
  void post(const char* name);

  float volume_ = 0.5f;
  bool active_ = false;
  bool otherAudioPlaying_ = false;
  int noticeCount_ = 0;
  uint64_t generation_ = 0;  // tells deliveries of a replaced object apart
  ListenerId nextId_ = 1;
  std::map<ListenerId, Listener> listeners_;
};

}  // namespace kit
