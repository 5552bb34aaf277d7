// One version or activity check against the backend. The backend decides whether there
// is something to announce and sends the texts; the updater shows them in an alert whose
// accept button opens an address, or, for an automatic version check, only raises the
// about page's update badge. A check lives until it ends: a failed request, nothing to
// show, the badge set, an activity already shown, or the user's choice. While its request
// waits, the request holds it (a quit, which drops the requests still waiting, lets it
// go); while its alert is up, it keeps itself, and a quit takes the alert away, which
// ends the check as any dismissal does.
//
// The request's completion runs on the check's own serial queue; the decision, settings
// writes and the alert run on the main thread (the queue waits for them); the caller's
// completion then runs on the check's queue, exactly once: YES when the backend
// answered, whatever it said, NO when the request failed (a quit before the reply runs
// it not at all).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Queue.h"
#include "platform/foundation/Value.h"
#include "platform/ui/AlertView.h"

class QVUpdater : public kit::ModalPanelDelegate, public std::enable_shared_from_this<QVUpdater> {
 public:
  enum Type { kVersion = 0, kActivity = 1 };
  using Finish = std::function<void(bool answered)>;

  // Seconds without progress before a check's request fails.
  static constexpr double kRequestTimeout = 10;
  static double requestTimeout();
  // Tests shorten the time-out; 0 restores kRequestTimeout.
  static void setRequestTimeoutForTesting(double seconds);

  // A version check.
  static void checkUpdateWhenFinish(bool autorun, Finish finish);
  // A check of `type` (kVersion or kActivity).
  static void checkUpdateWithtypeWhenFinish(bool autorun, int type, Finish finish);

  static std::shared_ptr<QVUpdater> initWithAutorun(bool autorun);
  // Stores the type and sends the request.
  void checkWithtype(Finish finish, int type);
  // Main thread: parses the reply and decides what the user sees.
  void checkShowDialog(const kit::Data& reply);
  // Reads the "vistrel" elements; stores and returns whether the reply parsed as XML.
  bool parseXMLFromData(const kit::Data& data);
  void clickedButtonAtIndex(kit::ModalPanel& panel, int index) override;
  void didDismissWithButtonIndex(kit::ModalPanel& panel, int index) override;

  // The request's address for a type: the version check always asks the production
  // host, the activity check the host "NetServerStype" selects.
  static std::string requestURL(int type);
  // "host" or "host:port" of the backend: production, or the test server on its port.
  static std::string backendHost(bool production);
  // Checks alive now (tests: every check ends and releases itself).
  static int liveCount();

  ~QVUpdater() override;

  bool parseSucceed = false;
  bool autorun = false;
  int update_type = kVersion;
  std::string title;
  std::string message;
  std::optional<std::string> undo;
  std::optional<std::string> ok;  // an empty accept text is stored as none
  std::string url;
  int activityid = 0;

 private:
  explicit QVUpdater(bool autorun);
  // Ends the check: gives up the self-reference (on the main loop, never on the queue).
  void finishCheck();

  std::unique_ptr<kit::SerialQueue> queue;
  std::shared_ptr<QVUpdater> self_;  // held while the alert is up
  std::shared_ptr<kit::AlertView> alert_;
  kit::Observation quit_;  // while the alert is up
  int okButtonIndex_ = -1;
};
