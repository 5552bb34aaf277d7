// The rate-the-app prompt. Screens record good experiences as trigger bits in the int
// setting "app_feedBackCheck" (bit 0 editor save, 1 filtered shot, 2 completed share,
// 3 skin change); the deferred start-up checks then show the prompt once a quiet day
// has passed since the last trigger, at most once in ten days, and never again once the
// user answered for good ("app_hasfeedBack"). A "feedback" push shows it at once.
#pragma once

#include <memory>

#include "platform/ui/AlertView.h"

class QVFeedBack : public kit::ModalPanelDelegate {
 public:
  // Seconds that must pass after the last trigger before the prompt may come up.
  static constexpr double kQuietSeconds = 84600;
  // Whole days (exclusive) between two prompts.
  static constexpr double kPromptIntervalDays = 10;
  // The buttons of the prompt, in order.
  enum Choice { kRemindLater = 0, kNeverRemind = 1, kRateNow = 2 };

  // Unless feedback was given: stores now as "app_lastActivityDate" and sets the bit
  // (a bit outside 0..31 changes no bit; the date is still stored).
  static void addfeedBackCheck(int bit);
  // Unless feedback was given: clears the bit (bits outside 0..31 are ignored).
  static void removefeedBackCheck(int bit);
  // Shows the prompt when the bits and dates allow it.
  static void attentionFeedBack();
  // Shows the prompt without the bit and date rules (a "feedback" push), unless the
  // user answered for good.
  static void attentionFeedBackByNotify();
  // Opens the program's review page in the store (the Info entry "AppStoreReviewURL").
  static void commentOnAppStore();

  // Puts the alert up; the instance lives until the user chooses.
  void checkShowDialog();
  void clickedButtonAtIndex(kit::ModalPanel& panel, int index) override;
  // However the alert goes, the instance then lets itself go.
  void didDismissWithButtonIndex(kit::ModalPanel& panel, int index) override;

 private:
  static void showPrompt();
  std::shared_ptr<QVFeedBack> self_;
  std::shared_ptr<kit::AlertView> alert_;
};
