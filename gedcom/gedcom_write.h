#pragma once
// A tree written as GEDCOM 5.5.1 in UTF-8, the version every genealogy program reads.
#include <string>
#include <string_view>
#include <vector>

#include "gedcom/family_tree.h"

namespace gedcom {

// One individual record per person (name, honour as the name suffix, birth and death where the
// dates text reads as them, the note), one family record per union with its children in order.
// The dates text, and a name or note that the name and note records would not give back exactly,
// also go whole into this program's own tags (_ZVDATES, _ZVNAME, _ZVNOTE), which its reader
// prefers, so that a tree exported and imported again is the same tree; the title is the header's
// note. SEX is the sex a GEDCOM file gave (the person's `sex`), else U; a couple's roles follow
// it, or a gendered honour, and a couple of unknown sexes has the family member as HUSB and the
// spouse as WIFE. Names are written "given /surname/" where the surname can be told from
// the title or from other names of the tree, else as they stand. `today` is the header's date,
// e.g. "16 DEC 2026".
// `pictures`, when given, holds per person the file name of their picture beside the text ("" for
// none), written as the person's OBJE record.
std::string writeGedcom(const TreeDoc& tree, std::string_view today, const std::vector<std::string>* pictures = nullptr);

}  // namespace gedcom
