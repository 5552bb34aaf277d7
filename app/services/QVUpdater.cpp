#include "app/services/QVUpdater.h"

#include <atomic>

#include "app/base/QVDevice.h"
#include "app/base/QVPushStatic.h"
#include "app/base/QVSettingManager.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/HttpClient.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/SystemNotifications.h"
#include "platform/foundation/XmlElementReader.h"
#include "platform/services/SystemOpener.h"

namespace {

constexpr int kDefaultBackendTestPort = 28888;
// The one button of an announcement that brought neither a cancel nor an accept text.
constexpr const char* kCloseTitle = "确定";

std::atomic<double> gTimeoutOverride{0};
std::atomic<int> gLive{0};

std::shared_ptr<QVPushStatic> noticeFlags() {
  return QVSettingManager::get(setting::kPushStatic).objectAs<QVPushStatic>();
}

}  // namespace

std::string QVUpdater::backendHost(bool production) {
  if (production) return kit::Bundle::infoString("BackendHost");
  int port = int(kit::Bundle::infoValue("BackendTestPort").toInt(kDefaultBackendTestPort));
  return kit::Bundle::infoString("BackendTestHost") + ":" + std::to_string(port);
}

double QVUpdater::requestTimeout() {
  double t = gTimeoutOverride.load();
  return t > 0 ? t : kRequestTimeout;
}

void QVUpdater::setRequestTimeoutForTesting(double seconds) { gTimeoutOverride = seconds; }

int QVUpdater::liveCount() { return gLive.load(); }

QVUpdater::QVUpdater(bool autorun)
    : autorun(autorun), queue(std::make_unique<kit::SerialQueue>("QVUpdater")) {
  gLive++;
}

QVUpdater::~QVUpdater() { gLive--; }

std::shared_ptr<QVUpdater> QVUpdater::initWithAutorun(bool autorun) {
  return std::shared_ptr<QVUpdater>(new QVUpdater(autorun));
}

void QVUpdater::checkUpdateWhenFinish(bool autorun, Finish finish) {
  checkUpdateWithtypeWhenFinish(autorun, kVersion, std::move(finish));
}

void QVUpdater::checkUpdateWithtypeWhenFinish(bool autorun, int type, Finish finish) {
  initWithAutorun(autorun)->checkWithtype(std::move(finish), type);
}

std::string QVUpdater::requestURL(int type) {
  const bool activity = type == kActivity;
  const bool production = !activity || kit::Bundle::infoValue("NetServerStype").toBool();
  // The backend reads both values as they stand; neither is percent-encoded.
  return "http://" + backendHost(production) + (activity ? "/active" : "/appver") +
         "?version=" + kit::Bundle::infoString("CFBundleShortVersionString") +
         "&lang=" + QVDevice::languageString();
}

void QVUpdater::checkWithtype(Finish finish, int type) {
  update_type = type;
  kit::HttpRequest request(requestURL(type));
  request.timeout = requestTimeout();
  // Until the reply, the request's completion is the check's only owner: a request
  // dropped unanswered (the program quits) lets the check go with it. The reference is
  // taken out when the reply comes, so that the check never dies with the completion on
  // its own queue.
  auto holder = std::make_shared<std::shared_ptr<QVUpdater>>(shared_from_this());
  kit::HttpClient::fetch(
      std::move(request),
      [holder, finish = std::move(finish)](const kit::HttpResult& result) {
        auto self = std::move(*holder);
        if (!self) return;
        // Only a 2xx reply is an announcement; an error page is a failed check.
        if (result.succeeded()) {
          kit::MainQueue::sync([&] { self->checkShowDialog(result.body); });
        } else {
          kit::MainQueue::sync([&] { self->finishCheck(); });
        }
        if (finish) finish(result.ok());
        kit::MainQueue::async([keep = std::move(self)] {});
      },
      kit::HttpClient::onQueue(*queue));
}

bool QVUpdater::parseXMLFromData(const kit::Data& data) {
  parseSucceed = kit::XmlElementReader::read(data, [this](const kit::XmlElementStart& e) {
    if (e.name != "vistrel") return;
    // Each announcement replaces what an earlier one said.
    title = e.attribute("title").value_or("");
    message = e.attribute("message").value_or("");
    undo = e.attribute("undo");
    ok = e.attribute("ok");
    if (ok && ok->empty()) ok.reset();
    url = e.attribute("url").value_or("");
    if (update_type == kActivity) activityid = std::atoi(e.attribute("id").value_or("0").c_str());
  });
  return parseSucceed;
}

void QVUpdater::checkShowDialog(const kit::Data& reply) {
  if (!parseXMLFromData(reply) || title.empty()) return finishCheck();

  if (ok) {
    if (autorun && update_type == kVersion) {
      // An automatic version check only raises the about page's update badge.
      if (auto flags = noticeFlags()) flags->addNotify(1);
      return finishCheck();
    }
  } else if (autorun) {
    return finishCheck();
  }

  if (update_type == kActivity) {
    if (QVSettingManager::get(setting::kActivityId) == activityid) return finishCheck();
    QVSettingManager::set(setting::kActivityId, activityid);
  }

  std::vector<std::string> others;
  if (ok) others.push_back(*ok);
  // Without either text the alert would have no button to end it.
  if (!undo && !ok) others.push_back(kCloseTitle);
  // The alert's delegate does not own the check: it keeps itself until the alert goes.
  self_ = shared_from_this();
  alert_ = kit::AlertView::make(title, message, this, undo.value_or(""), others);
  okButtonIndex_ = ok ? alert_->firstOtherButtonIndex() : -1;
  // The platform keeps a shown alert to the end of the process, and with it this check: a
  // quit takes it away (as a cancel, with no click, so nothing is opened).
  quit_ = kit::NotificationCenter::defaultCenter().observe(
      kit::kAppWillTerminate,
      [this](const kit::Notification&) {
        if (alert_) alert_->dismissWithClickedButtonIndex(alert_->cancelButtonIndex(), false);
      },
      nullptr, true);
  alert_->show();
}

void QVUpdater::clickedButtonAtIndex(kit::ModalPanel&, int index) {
  // Only web and mail addresses are opened; the opener logs any other.
  if (index == okButtonIndex_ && okButtonIndex_ >= 0) kit::SystemOpener::openURL(url);
}

void QVUpdater::didDismissWithButtonIndex(kit::ModalPanel& panel, int) {
  // Any way the alert goes ends the check, also a dismissal in code.
  panel.setDelegate(nullptr);
  alert_.reset();
  quit_.remove();
  finishCheck();
}

void QVUpdater::finishCheck() {
  // The queue cannot be torn down from its own thread: the last reference goes on the
  // main loop.
  if (self_) kit::MainQueue::async([keep = std::move(self_)] {});
}
