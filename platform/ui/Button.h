// A push button: per-state title, title colour, image and (nine-slice) background
// image. A state without its own value shows the normal one (a selected and
// highlighted button first tries the selected one). The image and title sit centred
// side by side, the background fills the bounds.
#pragma once

#include <map>
#include <string>

#include "platform/media/Image.h"
#include "platform/ui/Control.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace kit {

class Button : public Control {
 public:
  explicit Button(const Rect& frame = {});

  void setTitle(const std::string& title, unsigned state);
  std::string titleForState(unsigned state) const;
  void setTitleColor(const Color& color, unsigned state);
  Color titleColorForState(unsigned state) const;
  void setTitleShadowColor(const Color& color, unsigned state);
  void setImage(const Image& image, unsigned state);
  Image imageForState(unsigned state) const;
  void setBackgroundImage(const Image& image, unsigned state, const EdgeInsets& capInsets = {});
  Image backgroundImageForState(unsigned state) const;

  std::string currentTitle() const { return titleForState(state()); }
  Image currentImage() const { return imageForState(state()); }
  Image currentBackgroundImage() const { return backgroundImageForState(state()); }

  // The views showing the current title and image (fonts and shadows are set there).
  Label* titleLabel() const { return title_.get(); }
  ImageView* imageView() const { return image_.get(); }

  void layoutSubviews() override;
  Size sizeThatFits(Size size) const override;
  void drawRect(GraphicsContext& context, const Rect& rect) override;

 protected:
  void stateDidChange() override;

 private:
  template <class T>
  const T* lookup(const std::map<unsigned, T>& table, unsigned state) const;
  void refresh();

  std::map<unsigned, std::string> titles_;
  std::map<unsigned, Color> titleColors_, shadowColors_;
  std::map<unsigned, Image> images_;
  struct Background {
    Image image;
    EdgeInsets caps;
  };
  std::map<unsigned, Background> backgrounds_;
  std::shared_ptr<Label> title_;
  std::shared_ptr<ImageView> image_;
};

}  // namespace kit
