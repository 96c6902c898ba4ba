#pragma once
// Tree files in the trees folder: one file per tree, named after its id.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "host/result.h"
#include "store/clock.h"
#include "store/tree_head.h"

// The data folder followed by "trees".
std::filesystem::path treesDir();
// The tree file of a checked id: the id followed by ".json" in the trees folder.
std::filesystem::path treePath(std::string_view id);

// Whether a save keeps the file it replaces as an earlier version: by the hourly rule, or always
// (a restore, so that it can itself be undone).
enum class Keep { IfDue, Always };

// Checks a whole tree document and stores its bytes unchanged under the id inside it, replacing the
// old file in one step: a reader or a crash sees the old document or the new one, never a mix. The
// replaced file becomes an earlier version when `keep` says so at `now`.
Result<TreeHead> saveTree(std::string_view bytes, std::int64_t now = storeNow(), Keep keep = Keep::IfDue);

// The stored trees, newest first; empty when there are none. Never fails.
std::vector<TreeHead> listTrees();

// The heads of the tree documents in `dir` whose file names pass `wanted`, by file name; files that
// hold no tree are left out. Heads are remembered by file size and time, so a folder listed again
// reads only the files that changed.
std::map<std::string, TreeHead> headsIn(const std::filesystem::path& dir, bool (*wanted)(std::string_view name));
