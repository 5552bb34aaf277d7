/*
 * Writes an ad item to an archive dictionary and reads it back; absent optional fields are left
 * out and come back empty, and the target goes both ways through the archived-URL helper.
 */
#include "app/harlune/YomiApiAdItem.h"


#include "app/harlune/YomiArchiveFields.h"
#include "app/harlune/YomiArchivedURL.h"

kit::Value::Dictionary YomiApiAdItem::encode() const {
  kit::Value::Dictionary d;
  d["version"] = kit::Value(1);
  if (title) d["title"] = kit::Value(*title);
  if (description) d["desc"] = kit::Value(*description);
  if (imageData) d["imgdata"] = kit::Value(*imageData);
  d["target"] = YomiArchivedURL::valueOf(target);
  return d;
}

std::shared_ptr<YomiApiAdItem> YomiApiAdItem::decode(const kit::Value::Dictionary& fields) {
  YomiArchiveFields f(fields);
  auto item = std::make_shared<YomiApiAdItem>();
  // Any other version, including a missing one, gives an item with every field empty.
  if (f.integer("version") != 1) return item;
  item->title = f.text("title");
  item->description = f.text("desc");
  item->imageData = f.data("imgdata");
  item->target = YomiArchivedURL::urlOf(f["target"]);
  return item;
}
