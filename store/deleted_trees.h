#pragma once
// Deleted trees: a deleted tree file moves into a folder beside the trees folder, named by its id
// and the time of deletion, where it waits 30 days to be restored before it goes for good.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/result.h"
#include "store/tree_head.h"
#include "store/version_rules.h"

inline constexpr std::int64_t kDeletedKeptMs = 30 * kDayMs;

// The data folder followed by "deleted".
std::filesystem::path deletedDir();

struct DeletedTree {
  TreeHead head;             // `id` is the id the tree had in the trees folder
  std::int64_t deleted = 0;  // milliseconds since 1970
};

// Moves the tree file of a checked id into the deleted trees in one step; its earlier versions
// stay. A missing file is not an error.
Status deleteTree(std::string_view id, std::int64_t now);

// The deleted trees that hold a tree and have not expired at `now`, the latest deletion first.
std::vector<DeletedTree> listDeleted(std::int64_t now);
// The list as the host's JSON: `id`, `title`, `people`, `modified`, `deleted` for each.
std::string deletedJson(const std::vector<DeletedTree>& trees);

// Moves a deleted tree back into the trees folder: the one deleted at `deleted`, or without it the
// latest deletion of that id. Refused while a tree of that id is stored.
Result<TreeHead> restoreDeleted(std::string_view id, std::optional<std::int64_t> deleted);

// Removes a deleted tree for good, and with it its versions unless the id is still in use.
Status purgeDeleted(std::string_view id, std::int64_t deleted);

// Removes the deleted trees older than 30 days at `now`, thins every tree's versions by the keeping
// rules, and removes versions that no tree or deleted tree owns. Run in the background at start-up.
void purgeExpired(std::int64_t now);
