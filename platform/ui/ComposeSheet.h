// A sheet for writing a short post with pictures attached, presented modally over the
// screen: a card with a bar (cancel, title, post), the text with the keyboard up, the
// first picture beside it and the characters left under it. What the card looks like
// comes from the caller (its skin); how the post goes out is a sender the caller gives.
// Posting keeps the sheet up with a spinner; success dismisses it, a failure says why in
// an alert and leaves the text for another try; cancel stops a post in flight and
// dismisses the sheet. The completion handler hears which of the two ended it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/Image.h"
#include "platform/ui/ActivityIndicator.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"

namespace kit {

class ComposeSheet : public ViewController, public TextViewDelegate {
 public:
  struct Style {
    Color dimColor = Color::rgba(0, 0, 0, 0.45);  // over the screen behind the card
    Color cardColor = Color::white();
    Color barColor = Color::white(0.93);
    Image barImage;  // stretched over the bar when set
    Color titleColor = Color::black();
    Color textColor = Color::black();
    Color buttonTitleColor = Color::rgba(0.1, 0.4, 0.8);
    Image buttonImage, buttonPressedImage;  // behind the two bar buttons, when set
    Color counterColor = Color::gray();
    Color overLimitColor = Color::rgba(0.85, 0.1, 0.1);
    std::string title;
    std::string cancelTitle = "Cancel";
    std::string postTitle = "Post";
    std::string failureTitle = "Cannot Send";
    std::string failureFallbackMessage = "The post could not be sent.";
    std::string okTitle = "OK";
  };
  enum class Result { Cancelled, Done };
  // Ends a post: "" when it went out, else the text the failure alert shows.
  using SendDone = std::function<void(const std::string& failure)>;
  // Starts sending; the returned function (may be empty) stops the send, after which
  // `done` must not be called.
  using Sender = std::function<std::function<void()>(const std::string& text, const std::vector<Image>& images,
                                                      SendDone done)>;
  // How many characters a text counts against the limit.
  using Measure = std::function<int(const std::string& text)>;

  static constexpr double kCardTop = 30, kCardHeight = 196, kBarHeight = 44;

  ComposeSheet();
  explicit ComposeSheet(Style style);
  ~ComposeSheet() override;

  const Style& style() const { return style_; }
  // Text and pictures go in before the sheet is shown; later calls answer false.
  bool setInitialText(const std::string& text);
  bool addImage(const Image& image);
  const std::vector<Image>& images() const { return images_; }
  // 0: no limit. Without a measure every UTF-16 unit counts one.
  void setCharacterLimit(int limit, Measure measure = nullptr);
  void setSender(Sender sender) { sender_ = std::move(sender); }
  void setCompletionHandler(std::function<void(Result)> handler) { completion_ = std::move(handler); }

  // The bar buttons' actions.
  void post();
  void cancel();
  bool isSending() const { return sending_; }
  // Characters left before the limit (negative past it).
  int charactersLeft() const;

  // Parts, for tests and for callers that adjust them.
  View* card() const { return card_.get(); }
  TextView* textView() const { return textView_.get(); }
  Button* postButton() const { return postButton_.get(); }
  Button* cancelButton() const { return cancelButton_.get(); }
  Label* titleLabel() const { return titleLabel_.get(); }
  Label* counterLabel() const { return counter_.get(); }
  ImageView* attachmentView() const { return attachment_.get(); }
  ActivityIndicator* spinner() const { return spinner_.get(); }

  void loadView() override;
  void viewDidAppear(bool animated) override;
  void textViewDidChange(TextView&) override { update(); }

 private:
  std::shared_ptr<Button> barButton(const std::string& title, const Rect& frame);
  void update();
  void finishSend(const std::string& failure);
  void close(Result result);

  Style style_;
  std::string initialText_;
  std::vector<Image> images_;
  int limit_ = 0;
  Measure measure_;
  Sender sender_;
  std::function<void()> stopSend_;
  std::function<void(Result)> completion_;
  bool shown_ = false, sending_ = false, closing_ = false;
  uint64_t sendId_ = 0;

  std::shared_ptr<View> card_;
  std::shared_ptr<ImageView> bar_;
  std::shared_ptr<Label> titleLabel_, counter_;
  std::shared_ptr<Button> cancelButton_, postButton_;
  std::shared_ptr<TextView> textView_;
  std::shared_ptr<ImageView> attachment_;
  std::shared_ptr<ActivityIndicator> spinner_;
};

}  // namespace kit
