// The serial queue "SharePhoto" on which the photo viewer runs its app-message and
// Twitter sends: one after another, off the main thread, for the life of the process.
#pragma once

#include "platform/foundation/RunLoop.h"

namespace kit {
class SerialQueue;
}

class ShareQueue {
 public:
  static constexpr const char* kName = "SharePhoto";
  // Makes the queue when it does not exist yet.
  static kit::SerialQueue& Init();
  static void AddTask(kit::Task task);
};
