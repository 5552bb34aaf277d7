// The collage's two process-wide serial queues: the task queue (previews, filter passes,
// the first step of a save) and the resource queue (frame images, paper crops, the second
// step of a save). A switch keeps a pending save from being cancelled. The editor creates
// both queues when it opens and destroys them when it closes; tasks added while a queue
// does not exist are dropped. What a task captures is let go on the main thread, whether
// it ran or was cancelled. The program's quit cancels the tasks that wait, waits for the
// running ones within its bound, and drops tasks added after it.
#pragma once

#include <functional>

class QVPuzzleQueue {
 public:
  using Task = std::function<void()>;

  static void Init();
  // Forgets the task queue. Work already queued still runs, on the queue's own thread,
  // without holding up the caller.
  static void Destroy();
  static void AddTask(Task task);
  // Whether the task queue exists (between Init and Destroy), so a caller that must not
  // have its task dropped can tell beforehand.
  static bool exists();
  // Drops the task queue's operations that have not started, unless a save is pending.
  static void cancelAllIncompleteOperations();
  static void setCanCancelStatus(bool enabled);
  static bool canCancelStatus();

  static void ResourceInit();
  static void ResourceDestroy();
  static void ResourceAddTask(Task task);
  static void ResourcecancelAllIncompleteOperations();
};
