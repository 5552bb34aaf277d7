/*
 * Every task goes onto one serial queue, made on first use and run in order.
 */
#include "app/share/ShareQueue.h"

#include "platform/foundation/Queue.h"

kit::SerialQueue& ShareQueue::Init() {
  static kit::SerialQueue queue(kName);
  return queue;
}

void ShareQueue::AddTask(kit::Task task) { Init().async(std::move(task)); }
