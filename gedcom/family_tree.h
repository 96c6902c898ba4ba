#pragma once
// From a genealogy graph, where anyone may be anyone's parent, to a tree of one top couple and
// their descendants with their spouses.
#include <cstdint>
#include <string>
#include <vector>

#include "gedcom/graph.h"

namespace gedcom {

struct TreePerson {
  std::string name, honor, dates, note;
  std::vector<std::uint32_t> unions;  // indexes into TreeDoc::unions
  std::string sex;    // "M" or "F" when a GEDCOM file gave it, else ""; never guessed
  // A picture: its file name in a GEDCOM file, for the page to fetch (never stored as such); or, in
  // a tree read from its stored document, the document's photo.
  std::string photo;
};

struct TreeUnion {
  std::uint32_t a = kNobody;
  std::uint32_t b = kNobody;  // kNobody: no spouse
  std::vector<std::uint32_t> kids;
};

// A tree document's people and unions; index 0 of `people` is the root when there is one.
struct TreeDoc {
  std::string title;
  std::vector<TreePerson> people;
  std::vector<TreeUnion> unions;
};

// One family the file can be drawn as: its top ancestor and how many people it holds.
struct FamilyChoice {
  std::uint32_t root = kNobody;
  std::string key;   // the top ancestor's record key
  std::string name;  // the top couple, "name + spouse's name"
  std::int64_t people = 0;  // each person of the file once
  std::int64_t cards = 0;   // the tree's entries: a person who is also a spouse elsewhere counts again
};

// The largest few families of the file, largest first (ties: the earlier top ancestor in the
// file), never one drawn inside another chosen before, nor one whose people are mostly in the
// families chosen before. Empty when the file has nobody.
std::vector<FamilyChoice> largestFamilies(const Graph& graph, std::size_t few);

// The tree under `root`: the root's families as unions with the partner married in, the children
// in the file's order, and so on down. A person reached twice appears once as a family member,
// under the family they were reached through first; a partner who is also a family member, or
// already married in elsewhere, is drawn as a married-in copy with the same details; a family
// appears once, under the partner reached first; a copy's note is cut to a line, so that copies
// add at most a few hundred bytes each. `imported` counts the file's people placed.
TreeDoc treeUnder(const Graph& graph, std::uint32_t root, std::int64_t* imported);

}  // namespace gedcom
