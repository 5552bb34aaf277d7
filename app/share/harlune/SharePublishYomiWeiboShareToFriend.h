// The microblog tip screen of the tip detail page (see TipScreen).
#pragma once

#include "app/share/ShareToFriendScreens.h"
#include "app/share/harlune/SharePublishYomiWeibo.h"

class SharePublishYomiWeiboShareToFriend : public TipScreen<SharePublishYomiWeibo> {};
