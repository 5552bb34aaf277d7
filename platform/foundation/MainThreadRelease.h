// Letting go on the main thread. Work handed to another thread often holds the last
// reference to something that lives on the main thread (a view, a controller, a screen);
// let go there, its destructor would tear down views off the main thread. What these make
// dies on the main thread however the work ends: it ran, it was cancelled while it waited
// or after its thread took it but before it ran, its queue was destroyed, or it was dropped
// when the program quits. A last reference let go on the main thread destroys at once;
// let go anywhere else, it hands the object to the main loop, which destroys it there.
// The program's quit runs the main loop until idle after it finished the background work,
// so what was handed over by then still dies on the main thread.
#pragma once

#include <memory>
#include <utility>

#include "platform/foundation/RunLoop.h"

namespace kit {

// Lets go of `held` on the main thread: at once when called there, otherwise on the main
// loop. When it is the last reference, what it points to is destroyed there.
void releaseOnMainThread(std::shared_ptr<const void> held);

// A new T whose last reference, wherever it is let go, destroys it on the main thread.
template <class T, class... Args>
std::shared_ptr<T> makeMainThreadReleased(Args&&... args) {
  auto owned = std::make_unique<T>(std::forward<Args>(args)...);
  return std::shared_ptr<T>(owned.release(),
                            [](T* object) { releaseOnMainThread(std::shared_ptr<const void>(object)); });
}

// The task, made to let go of what it captured on the main thread, whether it ran (on
// whatever thread) or was dropped without running. Where it runs does not change.
Task mainThreadReleased(Task task);

}  // namespace kit
