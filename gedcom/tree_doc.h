#pragma once
// A tree as the page's JSON document, and a stored document read back as a tree.
#include <cstdint>
#include <string>
#include <string_view>

#include "gedcom/family_tree.h"
#include "host/result.h"

namespace gedcom {

// The id treeJson gives the person or union at index `n` (unions follow the people).
std::string idOf(std::uint32_t n);

// The whole tree document with the blank tree's options, person and union ids made here; a person
// whose sex the file gave carries it as `sex` ("M" or "F"), after the members the page makes.
std::string treeJson(const TreeDoc& tree, std::string_view id, std::int64_t modified);

// A stored tree document read for writing out: the root first, then the other people in the
// document's order; each person's unions as the `unions` array lists them, their photo (a data
// URL) as `photo`. Ids that name no
// record are passed over, as the page passes over them. Fails when the text is not a tree.
Result<TreeDoc> treeFromJson(std::string_view text);

}  // namespace gedcom
