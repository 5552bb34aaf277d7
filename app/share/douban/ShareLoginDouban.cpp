/*
 * Connects the Douban client to the share framework. registerService hands the framework a factory
 * for this login, and shareLogin makes a fresh client and starts its animated login. Each Douban
 * login outcome is then forwarded to the framework's delegate under the matching share callback.
 */
#include "app/share/douban/ShareLoginDouban.h"

#include "app/share/ShareServices.h"
#include "app/share/douban/SharePublishDouban.h"

ShareLoginDouban::~ShareLoginDouban() {
  if (douban_) douban_->setLoginDelegate(nullptr);
}

void ShareLoginDouban::registerService() {
  ShareServices::registerLogin(kServiceCode, [] { return std::make_shared<ShareLoginDouban>(); });
}

void ShareLoginDouban::shareLogin() {
  // A delayed login that can be resumed ends the call without starting a new page.
  if (resumeDelayedLogin(setting::kDoubanDelayTime)) return;
  if (douban_) douban_->setLoginDelegate(nullptr);
  douban_ = std::make_unique<Douban>();
  douban_->setLoginDelegate(this);
  douban_->login(true);
}

void ShareLoginDouban::shareLoginOut() { stampLogout(setting::kDoubanDelayTime); }

std::shared_ptr<SharePublishBase> ShareLoginDouban::createSharePhotoBase() {
  return std::make_shared<SharePublishDouban>();
}

// Each report is this object's last act: the receiver may drop the login.

void ShareLoginDouban::DoubanDidLogin(Douban&) {
  if (auto* d = delegate()) d->shareDidLogin(*this);
}

void ShareLoginDouban::DoubanDidNotLogin(Douban&) {
  if (auto* d = delegate()) d->shareDidNotLogin(*this);
}

void ShareLoginDouban::DoubanDidNotNetWork(Douban&) {
  if (auto* d = delegate()) d->shareDidNotNetWork(*this);
}

void ShareLoginDouban::DoubanDidTimeOut(Douban&) {
  if (auto* d = delegate()) d->shareDidLoginTimeOut(*this);
}

// The error code is dropped, so the framework learns only that the login failed.
void ShareLoginDouban::DoubanDidLoginErr(Douban&, int) {
  if (auto* d = delegate()) d->shareDidLoginErr(*this);
}
