/*
 * Supplies what the recommend and tip screens put into their posts: a recommend text picked by a
 * draw, the recommend picture, the download mention read from the Info settings, and the tip tag
 * built from a page address.
 */
#include "app/share/ShareToFriendScreens.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/Random.h"

namespace share_to_friend {

namespace {

constexpr const char* kRecommendTexts[kRecommendTextCount] = {
    "随手拍了张照片，然后用Vistrel的水墨特效了一下，真心很有feel，绝对可以打印出来当装饰画了。一秒钟变画家有木有，这玩的才是艺术。",
    "当时我就震惊了！水墨效果堪比国画大师啊！还有油画、彩铅、卡通、蜡笔等等超艺术的特效。文艺青年们，快去下载吧。",
    "Vistrel水墨效果挺不错的，推荐使用。",
};

}  // namespace

// The modulo keeps any draw in range: a draw of 7 gives 7 % 3 = 1, the second text.
std::string recommendText(uint32_t draw) { return kRecommendTexts[draw % kRecommendTextCount]; }

std::string randomRecommendText() { return recommendText(kit::Random::uint32()); }

kit::Image recommendPicture() { return kit::Image::named(kRecommendPicture); }

std::string downloadMention(const char* mentionKey, const char* linkKey) {
  return "@" + kit::Bundle::infoString(mentionKey) + " 下载地址：" + kit::Bundle::infoString(linkKey);
}

std::string moreContent(const std::string& address) { return "更多内容：" + address; }

}  // namespace share_to_friend
