// The one serial background queue ("resourceQueue") for album enumeration, large image
// loads, friend-list refreshes and icon loads. Tasks run one at a time in the order
// added and hand their results to the main thread themselves; what a task captured is let
// go on the main thread after it ran.
#pragma once

#include "platform/foundation/RunLoop.h"

class ResourceLoaderQueue {
 public:
  // Creates the queue when it does not exist yet.
  static void Init();
  // Runs the task on the queue (creating the queue first if nobody did).
  static void AddTask(kit::Task task);
  // Releases the queue after its queued tasks have run.
  static void Destroy();
  static bool exists();
};
