#pragma once
// A tree written out as indented text (people with their details, unions with spouses and
// children), so two trees compare whatever their ids.
#include <algorithm>
#include <string>

#include "gedcom/family_tree.h"

// With `loose`, white space at the start of each detail is left out of the comparison.
inline std::string personText(const gedcom::TreePerson& p, bool loose = false) {
  auto detail = [loose](const std::string& text) {
    return loose ? text.substr(std::min(text.find_first_not_of(" \t"), text.size())) : text;
  };
  std::string out = detail(p.name);
  if (!p.honor.empty()) out += " {" + p.honor + "}";
  if (!detail(p.dates).empty()) out += " (" + detail(p.dates) + ")";
  if (!detail(p.note).empty()) out += " [" + detail(p.note) + "]";
  return out;
}

inline void treeTextFrom(const gedcom::TreeDoc& t, std::uint32_t person, int depth, std::string& out, bool loose,
                         int guard = 0) {
  out += std::string(depth * 2, ' ') + personText(t.people[person], loose) + "\n";
  if (guard > 10000) return;
  for (std::uint32_t u : t.people[person].unions) {
    const auto& un = t.unions[u];
    out += std::string(depth * 2 + 1, ' ') + "+ " + (un.b == gedcom::kNobody ? "-" : personText(t.people[un.b], loose)) + "\n";
    for (std::uint32_t kid : un.kids) treeTextFrom(t, kid, depth + 1, out, loose, guard + 1);
  }
}

inline std::string treeText(const gedcom::TreeDoc& t, bool loose = false) {
  std::string out;
  if (!t.people.empty()) treeTextFrom(t, 0, 0, out, loose);
  return out;
}
