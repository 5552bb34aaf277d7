/*
 * A view controller sheet for writing a short post with optional images and sending it through a
 * sender function supplied by the caller. Text and images are accepted only before the sheet has
 * appeared; loadView builds the dimmed root, the card, the bar with cancel and post buttons, the
 * text view, a thumbnail, a counter and a spinner. update recomputes the counter and whether post
 * is enabled. post hands text and images to sender_ and waits for a failure string, empty meaning
 * success, through a callback tagged with a send id; close dismisses the sheet and then runs the
 * completion.
 */
#include "platform/ui/ComposeSheet.h"

#include "platform/ui/AlertView.h"
#include "platform/ui/Screen.h"

namespace kit {

namespace {

constexpr double kMargin = 10;
constexpr double kThumbSide = 72;

}  // namespace

ComposeSheet::ComposeSheet() = default;

ComposeSheet::ComposeSheet(Style style) : style_(std::move(style)) {}

// A send still running is stopped, and the text view stops pointing at this sheet as its delegate.
ComposeSheet::~ComposeSheet() {
  if (stopSend_) stopSend_();
  if (textView_) textView_->setDelegate(nullptr);
}

bool ComposeSheet::setInitialText(const std::string& text) {
  // Once the sheet has appeared this fails and changes nothing; before the view loads, the text is
  // kept and loadView puts it in.
  if (shown_) return false;
  initialText_ = text;
  if (textView_) {
    textView_->setText(text);
    update();
  }
  return true;
}

bool ComposeSheet::addImage(const Image& image) {
  // All images are sent, but only the first shows in the thumbnail.
  if (shown_ || image.isEmpty()) return false;
  images_.push_back(image);
  if (attachment_) {
    attachment_->setImage(images_.front());
    attachment_->setHidden(false);
  }
  return true;
}

void ComposeSheet::setCharacterLimit(int limit, Measure measure) {
  limit_ = limit;
  measure_ = std::move(measure);
  // A limit of 0 or less hides the counter and lifts the length check on posting.
  if (isViewLoaded()) update();
}

int ComposeSheet::charactersLeft() const {
  const std::string& text = textView_ ? textView_->text() : initialText_;
  // Example: a limit of 140 and text of 150 UTF-16 units leave -10, shown in overLimitColor, and
  // post is disabled.
  int used = measure_ ? measure_(text) : int(utf16Length(text));
  return limit_ - used;
}

std::shared_ptr<Button> ComposeSheet::barButton(const std::string& title, const Rect& frame) {
  auto button = std::make_shared<Button>(frame);
  button->setTitle(title, ControlStateNormal);
  button->setTitleColor(style_.buttonTitleColor, ControlStateNormal);
  button->setTitleColor(Color::gray(), ControlStateDisabled);
  if (!style_.buttonImage.isEmpty()) {
    // Caps of half the image size less one leave a 2-point middle to stretch; a 30 by 30 image
    // gets caps of 14 on each side. The pressed image is used only when a normal one is set.
    const double capX = style_.buttonImage.size().width / 2 - 1, capY = style_.buttonImage.size().height / 2 - 1;
    const EdgeInsets caps{capY, capX, capY, capX};
    button->setBackgroundImage(style_.buttonImage, ControlStateNormal, caps);
    if (!style_.buttonPressedImage.isEmpty())
      button->setBackgroundImage(style_.buttonPressedImage, ControlStateHighlighted, caps);
  }
  return button;
}

void ComposeSheet::loadView() {
  const Rect screen = Screen::main().bounds();
  auto root = std::make_shared<View>(screen);
  root->setBackgroundColor(style_.dimColor);
  setView(root);

  const double width = screen.width() - 2 * kMargin;
  card_ = std::make_shared<View>(Rect(kMargin, kCardTop, width, kCardHeight));
  card_->setBackgroundColor(style_.cardColor);
  card_->setCornerRadius(8);
  card_->setClipsToBounds(true);
  root->addSubview(card_);

  bar_ = std::make_shared<ImageView>(Rect(0, 0, width, kBarHeight));
  bar_->setBackgroundColor(style_.barColor);
  if (!style_.barImage.isEmpty()) bar_->setImage(style_.barImage);
  bar_->setUserInteractionEnabled(true);
  card_->addSubview(bar_);

  // The title leaves 80 points on each side for the two buttons.
  titleLabel_ = std::make_shared<Label>(Rect(80, 0, width - 160, kBarHeight));
  titleLabel_->setText(style_.title);
  titleLabel_->setFont(Font::boldSystemFont(17));
  titleLabel_->setTextColor(style_.titleColor);
  titleLabel_->setTextAlignment(TextAlignment::Center);
  titleLabel_->setBackgroundColor(Color::clear());
  bar_->addSubview(titleLabel_);

  cancelButton_ = barButton(style_.cancelTitle, Rect(6, 7, 70, 30));
  cancelButton_->addTarget(this, [this](Control&, const Event*) { cancel(); }, ControlEventTouchUpInside);
  bar_->addSubview(cancelButton_);
  postButton_ = barButton(style_.postTitle, Rect(width - 76, 7, 70, 30));
  postButton_->addTarget(this, [this](Control&, const Event*) { post(); }, ControlEventTouchUpInside);
  bar_->addSubview(postButton_);

  const double bodyTop = kBarHeight + 6;
  textView_ = std::make_shared<TextView>(Rect(6, bodyTop, width - kThumbSide - 18, kCardHeight - bodyTop - 6));
  textView_->setFont(Font::systemFont(16));
  textView_->setTextColor(style_.textColor);
  textView_->setBackgroundColor(Color::clear());
  textView_->setText(initialText_);
  textView_->setDelegate(this);
  card_->addSubview(textView_);

  attachment_ = std::make_shared<ImageView>(Rect(width - kThumbSide - 8, bodyTop + 4, kThumbSide, kThumbSide));
  attachment_->setContentMode(ContentMode::ScaleAspectFit);
  attachment_->setHidden(images_.empty());
  if (!images_.empty()) attachment_->setImage(images_.front());
  card_->addSubview(attachment_);

  counter_ = std::make_shared<Label>(Rect(width - kThumbSide - 8, kCardHeight - 28, kThumbSide, 20));
  counter_->setFont(Font::systemFont(14));
  counter_->setTextAlignment(TextAlignment::Right);
  counter_->setBackgroundColor(Color::clear());
  card_->addSubview(counter_);

  spinner_ = std::make_shared<ActivityIndicator>(ActivityIndicator::Style::Gray);
  spinner_->setCenter({width / 2, (kBarHeight + kCardHeight) / 2});
  spinner_->setHidesWhenStopped(true);
  card_->addSubview(spinner_);
  // Run last, as update reads the counter, text view and post button made above.
  update();
}

void ComposeSheet::viewDidAppear(bool) {
  shown_ = true;
  // The keyboard is not raised while a send is running.
  if (!sending_) textView_->becomeFirstResponder();
}

void ComposeSheet::update() {
  // Before the view loads there is nothing to update.
  if (!counter_) return;
  counter_->setHidden(limit_ <= 0);
  const int left = charactersLeft();
  counter_->setText(std::to_string(left));
  counter_->setTextColor(left < 0 ? style_.overLimitColor : style_.counterColor);
  const bool somethingToSend = !textView_->text().empty() || !images_.empty();
  // Posting needs no send running, some text or an image, and, when a limit is set, no more
  // characters than it allows.
  postButton_->setEnabled(!sending_ && somethingToSend && (limit_ <= 0 || left >= 0));
}

void ComposeSheet::post() {
  // Guards against a second tap during a send, a sheet that is closing, and a disabled button;
  // with no sender the fallback message goes through the failure path.
  if (sending_ || closing_ || !postButton_ || !postButton_->isEnabled()) return;
  if (!sender_) {
    finishSend(style_.failureFallbackMessage);
    return;
  }
  sending_ = true;
  textView_->setEditable(false);
  textView_->resignFirstResponder();
  spinner_->startAnimating();
  update();
  // Each send gets a new id; the callback acts only if the sheet still exists, is still sending
  // and that id is still the latest, so a reply to a cancelled send is ignored.
  const uint64_t id = ++sendId_;
  std::weak_ptr<ViewController> weak = weak_from_this();
  // The function sender_ returns is kept and called to stop the send on cancel or destruction.
  stopSend_ = sender_(textView_->text(), images_, [weak, id](const std::string& failure) {
    auto self = std::static_pointer_cast<ComposeSheet>(weak.lock());
    if (self && self->sending_ && self->sendId_ == id) self->finishSend(failure);
  });
}

void ComposeSheet::finishSend(const std::string& failure) {
  sending_ = false;
  stopSend_ = nullptr;
  spinner_->stopAnimating();
  textView_->setEditable(true);
  // An empty failure means success and closes the sheet; otherwise editing returns, the counter
  // and button are recomputed, an alert shows and the sheet stays open.
  if (failure.empty()) {
    close(Result::Done);
    return;
  }
  update();
  auto alert = AlertView::make(style_.failureTitle, failure, nullptr, style_.okTitle, {});
  alert->show();
}

void ComposeSheet::cancel() {
  if (closing_) return;
  if (sending_) {
    // sending_ is cleared and the stop function taken out of the member before it runs, so a
    // callback arriving during the stop is ignored.
    sending_ = false;
    if (auto stop = std::move(stopSend_)) stop();
    stopSend_ = nullptr;
    spinner_->stopAnimating();
  }
  close(Result::Cancelled);
}

void ComposeSheet::close(Result result) {
  // closing_ blocks later post and cancel; keep holds this sheet alive while the dismissal is
  // started.
  closing_ = true;
  textView_->resignFirstResponder();
  auto keep = shared_from_this();
  // The completion is moved out and cleared, so it can run only once, after dismissal.
  auto completion = std::move(completion_);
  completion_ = nullptr;
  dismissViewController(true, [completion, result] {
    if (completion) completion(result);
  });
}

}  // namespace kit
