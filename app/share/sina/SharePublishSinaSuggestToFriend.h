// The Sina Weibo recommend screen of the recommend-to-friends page: one of the recommend
// texts and the program's picture, tagged with the download mention of the official
// Sina account (see RecommendScreen).
#pragma once

#include <string>

#include "app/share/ShareToFriendScreens.h"
#include "app/share/sina/SharePublishSina.h"

// The Sina screen tagged with the download mention.
class SharePublishSinaForceAttention : public TaggedToFriendScreen<SharePublishSina> {
 public:
  // Info keys of the mention (the official account's display name) and the download link.
  static constexpr const char* kMentionKey = "SinaRecommendMention";
  static constexpr const char* kDownloadLinkKey = "SinaDownloadURL";

  std::string comeFromText() override { return share_to_friend::downloadMention(kMentionKey, kDownloadLinkKey); }
};

class SharePublishSinaSuggestToFriend : public RecommendScreen<SharePublishSinaForceAttention> {};
