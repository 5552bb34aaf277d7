/*
 * Arms and disarms volume-key capture as the application moves between active and inactive. Three
 * application observers drive setAudioSessionActive, which arms through validate or disarms
 * through invalidate. Arming installs a volume listener, adds volume and playback notifications
 * and takes the launch volume. A key press is caught either by the listener or by the volume
 * notification; either path runs the direction's block and puts the volume back. Every delayed
 * call is tagged with this object so the destructor can cancel them.
 */
#include "app/camera/VolumeKeyCapture.h"

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SystemNotifications.h"

namespace {
kit::AudioVolume& audio() { return kit::AudioVolume::shared(); }
kit::RunLoop& loop() { return kit::RunLoop::main(); }
}  // namespace

VolumeKeyCapture::VolumeKeyCapture() {
  // The desktop shows no volume overlay, so no view is needed to keep it away.
  auto& center = kit::NotificationCenter::defaultCenter();
  resignActive_ = center.observe(kit::kAppWillResignActive, [this](const kit::Notification&) {
    setAudioSessionActive(false);
  });
  becameActive_ = center.observe(kit::kAppDidBecomeActive, [this](const kit::Notification&) {
    // On a return from the background, the foreground observer has already armed and set the flag,
    // so only a plain activation arms here, 0.5 s later.
    if (!justEnteredForeGround_) loop().after(kArmDelay, [this] { setAudioSessionActiveYes(); }, this);
    justEnteredForeGround_ = false;
  });
  enterForeground_ = center.observe(kit::kAppWillEnterForeground, [this](const kit::Notification&) {
    justEnteredForeGround_ = true;
    setAudioSessionActive(true);
  });
}

VolumeKeyCapture::~VolumeKeyCapture() {
  // Cancels delayed calls still pending, so none runs on a destroyed object.
  loop().cancelAll(this);
  if (armed_) invalidate();
  restoreLaunchVolume();
}

void VolumeKeyCapture::setAudioSessionActive(bool active) {
  if (active) {
    validate();
    if (!checkIsPlaying()) audio().setActive(true);
  } else {
    invalidate();
    audio().setActive(false);
  }
  loop().after(kArmDelay, [this] { doCheckActive(); }, this);
}

bool VolumeKeyCapture::checkIsPlaying() const { return audio().isOtherAudioPlaying(); }

void VolumeKeyCapture::doCheckActive() { audio().setActive(!checkIsPlaying()); }

void VolumeKeyCapture::validate() {
  if (armed_) {
    // Armed twice (a delayed arming after a quick return): the volume may have moved
    // while the program was away, so only the launch volume is taken again.
    setupLaunchVolume();
    return;
  }
  armed_ = true;
  setupVolumeKeyStealer();
  regesterNotifycation();
  setupLaunchVolume();
}

void VolumeKeyCapture::invalidate() {
  if (!armed_) return;
  // Cleared first, so the armed_ guard in setupVolumeKeyStealer turns any pending relisten into
  // nothing.
  armed_ = false;
  closeVolumeStealer();
  unregesterNotifycation();
  restoreLaunchVolume();
}

void VolumeKeyCapture::setupVolumeKeyStealer() {
  // A nonzero listener_ means one is already installed, so a second call adds none.
  if (listener_ || !armed_) return;
  listener_ = audio().addVolumeListener([this](float volume) { volumeListenerCallback(volume); });
}

void VolumeKeyCapture::closeVolumeStealer() {
  if (!listener_) return;
  audio().removeVolumeListener(listener_);
  listener_ = 0;
}

void VolumeKeyCapture::regesterNotifycation() {
  auto& center = kit::NotificationCenter::defaultCenter();
  volumeNotice_ = center.observe(kit::kAudioVolumeDidChange, [this](const kit::Notification&) {
    handle_VolumeDidChange();
  });
  playbackNotice_ = center.observe(kit::kAudioPlaybackStateDidChange, [this](const kit::Notification&) {
    iPodPlaybackStateChanged();
  });
  audio().beginGeneratingNotifications();
}

void VolumeKeyCapture::unregesterNotifycation() {
  volumeNotice_.remove();
  playbackNotice_.remove();
  audio().endGeneratingNotifications();
}

void VolumeKeyCapture::setupLaunchVolume() {
  float v = audio().outputVolume();
  // For example, 1.0 is set down to 0.999 and 0 is set up to 0.001 before being kept as the launch
  // volume.
  if (v > kHighestVolume) {
    v = kHighestVolume;
    audio().setOutputVolume(v);
  } else if (v < kLowestVolume) {
    v = kLowestVolume;
    audio().setOutputVolume(v);
  }
  launchVolume_ = v;
}

void VolumeKeyCapture::volumeListenerCallback(float volume) {
  // A value equal to the launch volume, such as the one volumeChanged sets back, runs no block.
  if (volume > launchVolume_) volumeChanged(true);
  else if (volume < launchVolume_) volumeChanged(false);
}

void VolumeKeyCapture::volumeChanged(bool up) {
  closeVolumeStealer();
  audio().setOutputVolume(launchVolume_);
  // Listening again only later lets the change just made pass unseen; a disarming in
  // between keeps the listener off.
  loop().after(kRelistenDelay, [this] { setupVolumeKeyStealer(); }, this);
  const Block& block = up ? volumeUp_ : volumeDown_;
  if (block) block();
}

void VolumeKeyCapture::handle_VolumeDidChange() {
  float a = audio().outputVolume();
  if (a == launchVolume_) return;
  // Runs the block before putting the volume back; a volume of 0.6 against a launch volume of 0.5
  // runs volumeUp_.
  const Block& block = a > launchVolume_ ? volumeUp_ : volumeDown_;
  if (block) block();
  audio().setOutputVolume(launchVolume_);
}

void VolumeKeyCapture::iPodPlaybackStateChanged() {
  loop().after(kArmDelay, [this] { doCheckActive(); }, this);
  audio().setActive(!checkIsPlaying());
}
