#pragma once
// A tree as the page's JSON document, and a stored document read back as a tree.
#include <cstdint>
#include <string>
#include <string_view>

#include "gedcom/family_tree.h"
#include "host/result.h"

namespace gedcom {

// The whole tree document with the blank tree's options, person and union ids made here.
std::string treeJson(const TreeDoc& tree, std::string_view id, std::int64_t modified);

// A stored tree document read for writing out: the root first, then the other people in the
// document's order; each person's unions as the `unions` array lists them. Ids that name no
// record are passed over, as the page passes over them. Fails when the text is not a tree.
Result<TreeDoc> treeFromJson(std::string_view text);

}  // namespace gedcom
