/*
 * Builds one ShareFriendHooks bundle for each of the two friend-capable services. Each hook points
 * at the matching static function of FriendListGet or ShareAddFriend, and makePicker points at a
 * picker factory. Every call returns a new bundle by value, so the caller owns it and can hand it
 * to a login's registration.
 */
#include "app/share/friends/ShareFriendServices.h"

#include <memory>

#include "app/share/friends/FriendListGet.h"
#include "app/share/friends/ShareAddFriend.h"
#include "app/share/friends/ShareFriendPickerBase.h"

namespace {

// Each instantiation is a plain function, so its address fits the makePicker hook. The delegate is
// set before the picker is returned as a generic view controller.
template <class Picker>
std::shared_ptr<kit::ViewController> makePicker(ShareFriendPickerDelegate* delegate) {
  auto picker = std::make_shared<Picker>();
  picker->setDelegate(delegate);
  return picker;
}

}  // namespace

ShareFriendHooks ShareFriendServices::microblogHooks() {
  ShareFriendHooks microblog;
  microblog.refreshFriendList = &FriendListGet::getYomiWeiboFriendList;
  microblog.attentionStatus = &ShareAddFriend::checkYomiAttention;
  microblog.saveAttentionStatus = &ShareAddFriend::saveYomiAttentionStatus;
  // Without a delegate: a failure is silent and the flag shows again next time.
  microblog.follow = [] { ShareAddFriend::make()->addYomiWeiboFriend(); };
  microblog.makePicker = &makePicker<ShareFriendPickerYomiWeiBo>;
  return microblog;
}

ShareFriendHooks ShareFriendServices::sinaHooks() {
  ShareFriendHooks sina;
  sina.refreshFriendList = &FriendListGet::getSinaFriendList;
  sina.attentionStatus = &ShareAddFriend::checkSinaAttention;
  sina.saveAttentionStatus = &ShareAddFriend::saveSinaAttentionStatus;
  // Each call to follow makes a new ShareAddFriend and keeps no reference to it after the call.
  sina.follow = [] { ShareAddFriend::make()->addSinaWeiboFriend(); };
  sina.makePicker = &makePicker<ShareFriendPickerSina>;
  return sina;
}
