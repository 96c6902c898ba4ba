#pragma once
// A tree written out as indented text (people with their details, unions with spouses and
// children), so two trees compare whatever their ids.
#include <string>

#include "gedcom/family_tree.h"

inline std::string personText(const gedcom::TreePerson& p) {
  std::string out = p.name;
  if (!p.honor.empty()) out += " {" + p.honor + "}";
  if (!p.dates.empty()) out += " (" + p.dates + ")";
  if (!p.note.empty()) out += " [" + p.note + "]";
  return out;
}

inline void treeTextFrom(const gedcom::TreeDoc& t, std::uint32_t person, int depth, std::string& out, int guard = 0) {
  out += std::string(depth * 2, ' ') + personText(t.people[person]) + "\n";
  if (guard > 10000) return;
  for (std::uint32_t u : t.people[person].unions) {
    const auto& un = t.unions[u];
    out += std::string(depth * 2 + 1, ' ') + "+ " + (un.b == gedcom::kNobody ? "-" : personText(t.people[un.b])) + "\n";
    for (std::uint32_t kid : un.kids) treeTextFrom(t, kid, depth + 1, out, guard + 1);
  }
}

inline std::string treeText(const gedcom::TreeDoc& t) {
  std::string out;
  if (!t.people.empty()) treeTextFrom(t, 0, 0, out);
  return out;
}
