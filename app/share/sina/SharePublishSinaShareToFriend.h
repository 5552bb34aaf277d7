// The Sina Weibo tip screen of the tip detail page (see TipScreen).
#pragma once

#include "app/share/ShareToFriendScreens.h"
#include "app/share/sina/SharePublishSina.h"

class SharePublishSinaShareToFriend : public TipScreen<SharePublishSina> {};
