#include "platform/media/AudioVolume.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

namespace kit {

namespace {
std::unique_ptr<AudioVolume>& slot() {
  static std::unique_ptr<AudioVolume> instance;
  return instance;
}
}  // namespace

AudioVolume& AudioVolume::shared() {
  auto& s = slot();
  if (!s) s.reset(new AudioVolume());
  return *s;
}

void AudioVolume::resetShared() {
  static uint64_t generations = 0;
  slot().reset(new AudioVolume());
  slot()->generation_ = ++generations;
}

void AudioVolume::setOutputVolume(float volume) {
  volume = std::clamp(volume, 0.0f, 1.0f);
  if (volume == volume_) return;
  volume_ = volume;
  // Listeners and observers hear of the change on a later turn of the main loop, each
  // listener with the value of this change; those registered by then are called.
  RunLoop::main().post([volume, generation = generation_] {
    AudioVolume& self = shared();
    if (self.generation_ != generation) return;  // reset in between (tests)
    std::vector<ListenerId> ids;
    for (auto& [id, listener] : self.listeners_) ids.push_back(id);
    for (ListenerId id : ids) {
      auto it = self.listeners_.find(id);
      if (it == self.listeners_.end()) continue;  // removed by an earlier listener
      Listener call = it->second;
      call(volume);
    }
  });
  post(kAudioVolumeDidChange);
}

AudioVolume::ListenerId AudioVolume::addVolumeListener(Listener listener) {
  ListenerId id = nextId_++;
  listeners_[id] = std::move(listener);
  return id;
}

void AudioVolume::removeVolumeListener(ListenerId id) { listeners_.erase(id); }

void AudioVolume::setOtherAudioPlaying(bool playing) {
  if (playing == otherAudioPlaying_) return;
  otherAudioPlaying_ = playing;
  post(kAudioPlaybackStateDidChange);
}

void AudioVolume::post(const char* name) {
  if (!isGeneratingNotifications()) return;
  RunLoop::main().post([name, generation = generation_] {
    AudioVolume& self = shared();
    if (self.generation_ == generation && self.isGeneratingNotifications()) {
      NotificationCenter::defaultCenter().post(name, &self);
    }
  });
}

}  // namespace kit
