/*
 * Converts the filter catalogue to and from its property-list tree. toValue writes each filter and
 * group as a dictionary, leaving out "index" for ungrouped items. fromValue checks the root,
 * "version" and "newsCount", then requires exactly kFilterCount filters and kGroupCount groups
 * before reading each one through readItem and readGroup. Every read helper keeps one contract: it
 * fills the output and returns true, or writes a reason and returns false, possibly leaving the
 * output partly filled.
 */
#include "app/filters/QVFilterCatalogue.h"

using kit::Value;

namespace {

// Reads one integer key; a missing key gives `absent` when allowed, anything else fails.
bool readInt(const Value& dict, const char* key, int* out, std::string* problem,
             std::optional<int> absent = std::nullopt) {
  const Value& v = dict[key];
  // Only a null value takes the `absent` default; a present key of another type still fails. So a
  // missing "index" reads as 0, while a string "index" is refused.
  if (v.isNull() && absent) {
    *out = *absent;
    return true;
  }
  if (!v.isInt()) {
    *problem = std::string("\"") + key + "\" is missing or not an integer";
    return false;
  }
  int64_t n = v.toInt();
  // The tree holds 64-bit integers, and values that would not fit an int are refused rather than
  // truncated.
  if (n < INT32_MIN || n > INT32_MAX) {
    *problem = std::string("\"") + key + "\" is out of range";
    return false;
  }
  *out = int(n);
  return true;
}

bool readString(const Value& dict, const char* key, std::string* out, std::string* problem) {
  const std::string* s = dict[key].string();
  if (!s) {
    *problem = std::string("\"") + key + "\" is missing or not a string";
    return false;
  }
  *out = *s;
  return true;
}

bool readItem(const Value& v, QVFilterItem* item, std::string* problem) {
  if (!v.isDictionary()) {
    *problem = "not a dictionary";
    return false;
  }
  // Keys are read in a fixed order and the first failure stops the rest, so `problem` names only
  // the first bad key.
  if (!readString(v, "name", &item->name, problem) || !readString(v, "icon", &item->icon, problem) ||
      !readInt(v, "preview", &item->preview, problem) || !readInt(v, "final", &item->final, problem) ||
      !readInt(v, "attribute", &item->attribute, problem) || !readInt(v, "group", &item->group, problem) ||
      !readInt(v, "index", &item->index, problem, 0)) {
    return false;
  }
  // Group 0 is never a factory group, so only -1 or 1..kGroupCount-1 pass. With kGroupCount 8, a
  // "group" of 0 or 8 fails.
  if (item->group != -1 && (item->group < 1 || item->group >= QVFilterCatalogue::kGroupCount)) {
    *problem = "\"group\" is outside -1 and 1..7";
    return false;
  }
  if (item->index < 0) {
    *problem = "\"index\" is negative";
    return false;
  }
  return true;
}

bool readGroup(const Value& v, QVFilterGroup* group, std::string* problem) {
  if (!v.isDictionary()) {
    *problem = "not a dictionary";
    return false;
  }
  if (!readString(v, "name", &group->name, problem) || !readString(v, "icon", &group->icon, problem)) {
    return false;
  }
  const Value::Array* members = v["filters"].array();
  if (!members) {
    *problem = "\"filters\" is missing or not an array";
    return false;
  }
  // The first member that is not an integer filter index stops the read, and the group keeps the
  // members read before it.
  for (const Value& m : *members) {
    int64_t n = m.toInt();
    if (!m.isInt() || n < 0 || n >= QVFilterCatalogue::kFilterCount) {
      *problem = "a member of \"filters\" is not a filter index 0..47";
      return false;
    }
    group->filters.push_back(int(n));
  }
  return true;
}

}  // namespace

Value QVFilterCatalogue::toValue() const {
  Value::Array filterArray;
  for (const QVFilterItem& f : filters) {
    Value entry = Value::Dictionary{};
    entry.set("name", f.name);
    entry.set("icon", f.icon);
    entry.set("preview", f.preview);
    entry.set("final", f.final);
    entry.set("attribute", f.attribute);
    entry.set("group", f.group);
    // An ungrouped item is written without "index", so it reads back with index 0 through
    // readInt's default.
    if (f.group != -1) entry.set("index", f.index);
    filterArray.push_back(std::move(entry));
  }
  Value::Array groupArray;
  for (const QVFilterGroup& g : groups) {
    Value entry = Value::Dictionary{};
    entry.set("name", g.name);
    entry.set("icon", g.icon);
    Value::Array members(g.filters.begin(), g.filters.end());
    entry.set("filters", std::move(members));
    groupArray.push_back(std::move(entry));
  }
  Value root = Value::Dictionary{};
  root.set("version", version);
  root.set("newsCount", newsCount);
  root.set("filterArray", std::move(filterArray));
  root.set("groupArray", std::move(groupArray));
  return root;
}

std::optional<QVFilterCatalogue> QVFilterCatalogue::fromValue(const Value& root, std::string* problem) {
  std::string scratch;
  // Callers may pass no problem string; the reasons then go to a local string and are dropped.
  std::string& why = problem ? *problem : scratch;
  if (!root.isDictionary()) {
    why = "the root is not a dictionary";
    return std::nullopt;
  }
  QVFilterCatalogue c;
  if (!readString(root, "version", &c.version, &why) || !readInt(root, "newsCount", &c.newsCount, &why)) {
    return std::nullopt;
  }
  const Value::Array* filterArray = root["filterArray"].array();
  // Exact counts are needed because filters and groups are addressed by position, so a list of 47
  // is refused rather than read short.
  if (!filterArray || filterArray->size() != size_t(kFilterCount)) {
    why = "\"filterArray\" does not hold 48 filters";
    return std::nullopt;
  }
  const Value::Array* groupArray = root["groupArray"].array();
  if (!groupArray || groupArray->size() != size_t(kGroupCount)) {
    why = "\"groupArray\" does not hold 8 groups";
    return std::nullopt;
  }
  c.filters.resize(kFilterCount);
  for (int i = 0; i < kFilterCount; ++i) {
    if (!readItem((*filterArray)[i], &c.filters[i], &why)) {
      // The position goes in front of the helper's reason. For example, filter 5 with a bad icon
      // gives "filter 5: "icon" is missing or not a string".
      why = "filter " + std::to_string(i) + ": " + why;
      return std::nullopt;
    }
  }
  c.groups.resize(kGroupCount);
  for (int g = 0; g < kGroupCount; ++g) {
    if (!readGroup((*groupArray)[g], &c.groups[g], &why)) {
      why = "group " + std::to_string(g) + ": " + why;
      return std::nullopt;
    }
  }
  return c;
}
