#pragma once
// The summary of a stored tree, read from the four keys of a tree document the host looks at.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/json_write.h"
#include "host/result.h"

struct TreeHead {
  std::string id;
  std::string title;
  std::int64_t people = 0;    // entries in the document's `people` object
  std::int64_t modified = 0;  // milliseconds since 1970-01-01 UTC, set by the page
};

// The head's four keys in an object still open for more: `id`, `title`, `people`, `modified`.
json::ObjectWriter headWriter(const TreeHead& head);
// The head as the host's JSON: `id`, `title`, `people`, `modified`.
std::string headJson(const TreeHead& head);
// A list of heads as a JSON array; [] when empty.
std::string headsJson(const std::vector<TreeHead>& heads);

// A JSON array of one object text per item, made by `objectOf`; [] when empty.
template <class Items, class ObjectOf>
std::string jsonArray(const Items& items, ObjectOf objectOf) {
  std::string list = "[";
  for (const auto& item : items) {
    if (list.size() > 1) list += ',';
    list += objectOf(item);
  }
  return list + ']';
}

// Reads `id`, `title`, `people` and `modified` of a whole tree document. Fails with the user's
// sentence when the text is not one JSON value, a key has the wrong type, `people` is missing or
// null, or the title is longer than 200 code points. Does not check the id.
Result<TreeHead> headOf(std::string_view bytes);
