#pragma once
// Which stored trees hold people of a file about to be imported. A relative's returned copy keeps
// the person ids of the tree it was made from, so the page can offer to merge it into that tree.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/result.h"
#include "store/tree_head.h"

struct SharedTree {
  TreeHead head;
  std::int64_t shared = 0;  // how many of the asked person ids the tree's `people` holds
};

// Reads the request body: a JSON array of person ids (elements that are not text are passed over).
// Fails with the user's sentence when the body is not an array.
Result<std::vector<std::string>> readPersonIds(std::string_view body);

// The stored trees holding at least one of `personIds`, most shared first, newest first among equals.
std::vector<SharedTree> treesSharing(const std::vector<std::string>& personIds);

// The reply: a list of objects with `id`, `title`, `people`, `modified` and `shared`; [] when empty.
std::string sharedJson(const std::vector<SharedTree>& trees);
