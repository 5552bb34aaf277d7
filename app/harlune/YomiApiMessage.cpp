/*
 * Archives a message as its version, its type and a nested keyed archive of its object, and
 * rebuilds a message from such a dictionary. A thread-local depth counter around the inner
 * unarchive bounds how deep messages held in message objects are decoded.
 */
#include "app/harlune/YomiApiMessage.h"


#include "app/harlune/YomiApiObjectCoderImpl.h"
#include "app/harlune/YomiArchiveFields.h"
#include "platform/foundation/KeyedArchive.h"

namespace {
// A message's object is an archive inside the archive; one that again holds a message
// would nest without end. Real messages nest once.
constexpr int kMaxNestedArchives = 2;
// Thread-local, so decodes on separate threads each count their own depth; it is raised only for
// the inner unarchive call.
thread_local int tNestedArchives = 0;
}  // namespace

std::shared_ptr<YomiApiMessage> YomiApiMessage::messageWithObject(
    std::shared_ptr<YomiApiObject> object) {
  return messageWithObjectAndType(std::move(object), YomiApiMessageTypeSend);
}

std::shared_ptr<YomiApiMessage> YomiApiMessage::messageWithObjectAndType(
    std::shared_ptr<YomiApiObject> object, uint32_t type) {
  return std::make_shared<YomiApiMessage>(std::move(object), type);
}

kit::Value::Dictionary YomiApiMessage::encode() const {
  auto coder = std::make_shared<YomiApiObjectCoderImpl>(object);
  return {{"ApiVersion", kit::Value(1)},
          {"type", kit::Value(int64_t(type))},
          {"object", kit::Value(kit::KeyedArchiver::archiveRootObject(kit::Value(coder)))}};
}

std::shared_ptr<YomiApiMessage> YomiApiMessage::decode(const kit::Value::Dictionary& fields) {
  YomiArchiveFields f(fields);
  auto message = std::make_shared<YomiApiMessage>();
  if (f.integer("ApiVersion") < 1) return message;
  int64_t type = f.integer("type");
  // A stored type outside 0..UINT32_MAX, such as -1, becomes 0.
  message->type = (type >= 0 && type <= int64_t(UINT32_MAX)) ? uint32_t(type) : 0;
  auto bytes = f.data("object");
  // The outermost decode unarchives at depth 0 and a message nested in its object at depth 1. A
  // third level finds the counter at 2, keeps its type and gets no object.
  if (!bytes || tNestedArchives >= kMaxNestedArchives) return message;
  ++tNestedArchives;
  auto coder = kit::KeyedUnarchiver::unarchiveRootObject(*bytes).objectAs<YomiApiObjectCoderImpl>();
  --tNestedArchives;
  if (coder) message->object = coder->obj;
  return message;
}
