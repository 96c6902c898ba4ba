#pragma once
// The GEDCOM file a tree was made from, kept beside the tree's file for as long as the tree lives,
// so that another family of the same file, or the family of any one person in it, can be drawn
// later, and an export can say how many of the file's people the tree leaves out. The bytes are
// kept as they came: reading them again is the reader's job, never a second format's.
#include <filesystem>
#include <string>
#include <string_view>

#include "host/result.h"

// The kept file that goes with a tree file, "<name>.json" as "<name>.ged", in the same folder: so
// a deleted tree's file and its kept file move, wait and go together.
std::filesystem::path keptBeside(const std::filesystem::path& treeFile);

// Keeps `bytes` as the GEDCOM file of the stored tree `id` (a checked id), replacing any earlier
// one in one step.
Status keepGedcom(std::string_view id, std::string_view bytes);

// The kept GEDCOM file of the stored tree `id`; fails with the user's sentence when there is none.
Result<std::string> keptGedcom(std::string_view id);
bool hasKeptGedcom(std::string_view id);

// Moves the kept file that goes with `fromTree` to go with `toTree`, when there is one. Called with
// the tree's lock held, right after the tree file itself moved. A kept file that cannot move stays
// behind without its tree, and goes at the next tidying.
void moveKept(const std::filesystem::path& fromTree, const std::filesystem::path& toTree);

// Removes the kept file that goes with `treeFile`, when there is one. With the tree's lock held.
void removeKept(const std::filesystem::path& treeFile);

// Removes the kept files in `dir` whose tree file is gone (a move that failed halfway, a crash
// between two steps). `idOf` tells the tree id of a kept file's name ("" for a name that is not
// ours, which is left alone); each is looked at under that tree's lock.
void removeOrphanKept(const std::filesystem::path& dir, std::string (*idOf)(std::string_view keptName));
