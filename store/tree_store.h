#pragma once
// Tree files in the trees folder: one file per tree, named after its id.
#include <filesystem>
#include <string_view>
#include <vector>

#include "host/result.h"
#include "store/tree_head.h"

// The data folder followed by "trees".
std::filesystem::path treesDir();
// The tree file of a checked id: the id followed by ".json" in the trees folder.
std::filesystem::path treePath(std::string_view id);

// Checks a whole tree document and stores its bytes unchanged under the id inside it, replacing the
// old file in one step: a reader or a crash sees the old document or the new one, never a mix.
Result<TreeHead> saveTree(std::string_view bytes);

// Removes a stored tree; a missing file is not an error. `id` must already be checked.
void removeTree(std::string_view id);

// The stored trees, newest first; empty when there are none. Never fails.
std::vector<TreeHead> listTrees();
