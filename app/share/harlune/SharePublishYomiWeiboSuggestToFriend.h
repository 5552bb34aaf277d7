// The microblog recommend screen of the recommend-to-friends page: one of the recommend
// texts and the program's picture, tagged with the download mention of the official
// microblog account (see RecommendScreen).
#pragma once

#include <string>

#include "app/share/ShareToFriendScreens.h"
#include "app/share/harlune/SharePublishYomiWeibo.h"

// The microblog screen tagged with the download mention.
class SharePublishYomiWeiboForceAttention : public TaggedToFriendScreen<SharePublishYomiWeibo> {
 public:
  // Info keys of the mention (the official account's name) and the download link.
  static constexpr const char* kMentionKey = "MicroblogRecommendMention";
  static constexpr const char* kDownloadLinkKey = "MicroblogDownloadURL";

  std::string comeFromText() override { return share_to_friend::downloadMention(kMentionKey, kDownloadLinkKey); }
};

class SharePublishYomiWeiboSuggestToFriend : public RecommendScreen<SharePublishYomiWeiboForceAttention> {};
