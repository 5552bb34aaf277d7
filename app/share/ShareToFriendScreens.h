// The recommend and tip compose screens over a service's own compose screen. Both post
// something other than an album photo and always append their tag; the limit shown and
// enforced is 140 less the tag's own length in the service's units. A recommend screen
// presets one of three recommend texts (drawn from kit::Random) and the program's
// picture, and tags the post with the service's download mention; a tip screen presets
// what the tip page gives (defaultContent) and tags the post with "更多内容：" and the
// tip's page address (strComeFrom). Preset texts are shown as they are.
#pragma once

#include <cstdint>
#include <string>

#include "app/base/Recorder.h"
#include "app/base/Statistics.h"
#include "app/share/SharePublishBase.h"
#include "platform/media/Image.h"

namespace share_to_friend {

constexpr int kRecommendTextCount = 3;
constexpr const char* kRecommendPicture = "sharevistrel.jpg";

// The recommend text a draw picks (the draw modulo 3).
std::string recommendText(uint32_t draw);
// A fresh draw from the platform's random source.
std::string randomRecommendText();
kit::Image recommendPicture();
// "@" + the mention, a blank, "下载地址：" and the link, both read from the Info settings.
std::string downloadMention(const char* mentionKey, const char* linkKey);
// "更多内容：" + the tip's page address.
std::string moreContent(const std::string& address);

}  // namespace share_to_friend

// What every recommend and tip screen of a service changes on the service's screen: the
// preset text, the limit under the tag, and the tag always appended. The tag itself
// (comeFromText) is the concrete screen's.
template <class ServiceScreen>
class TaggedToFriendScreen : public ServiceScreen {
 public:
  std::string DefaultText() override { return this->defaultContent(); }
  int getMaxCharsCount() override {
    return SharePublishBase::kDefaultMaxChars - this->textLength(this->comeFromText());
  }
  std::string sendText() override {
    const kit::TextView* view = this->textView();
    return (view ? view->text() : std::string()) + " " + this->comeFromText();
  }
};

// A recommend screen over a tagged screen whose comeFromText is the service's download
// mention: the recommend text and picture are preset when it is made, the follow-us
// flag stays hidden (unticked, so the service's attentionUs stores "declined"), and
// posts are counted as recommendations (record 80) with the service's code.
template <class MentionScreen>
class RecommendScreen : public MentionScreen {
 public:
  RecommendScreen() {
    this->setDefaultContent(share_to_friend::randomRecommendText());
    this->setImage(share_to_friend::recommendPicture());
  }
  void initAttenButtonApperence() override {}
  void saveSuccessStatisticRecord(SharePhotoBase&) override { record(1); }
  void saveFailedStatisticRecord(SharePhotoBase&) override { record(0); }

 private:
  static void record(int success) {
    Statistics::instance().addActionRecorder(ShareToFriendShareRecord(MentionScreen::kStatisticCode, success));
  }
};

// A tip screen over a service's screen: tagged with "更多内容：" and the tip's page
// address, the follow-us flag and the attention status left alone, posts counted as tip
// shares (record 81) with the service's code.
template <class ServiceScreen>
class TipScreen : public TaggedToFriendScreen<ServiceScreen> {
 public:
  std::string comeFromText() override { return share_to_friend::moreContent(this->strComeFrom()); }
  void initAttenButtonApperence() override {}
  void attentionUs() override {}
  void saveAttenStatus() override {}
  void saveSuccessStatisticRecord(SharePhotoBase&) override { record(1); }
  void saveFailedStatisticRecord(SharePhotoBase&) override { record(0); }

 private:
  static void record(int success) {
    Statistics::instance().addActionRecorder(ShareSkillRecord(ServiceScreen::kStatisticCode, success));
  }
};
