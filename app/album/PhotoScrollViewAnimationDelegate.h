// The viewer's side of an editor's return: the editor asks for it right before it pops
// itself without animation, so that the viewer's bars slide back in as it goes.
#pragma once

class PhotoScrollViewAnimationDelegate {
 public:
  virtual ~PhotoScrollViewAnimationDelegate() = default;
  virtual void popAnimation() = 0;
};
