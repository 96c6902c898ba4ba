#pragma once
// The family choice of a tree made from a GEDCOM file, for as long as the file is kept with it:
// the families and people of the file to draw instead, the tree replaced by one of them, and how
// many of the file's people the tree leaves out.
//
// /api/gedcom/kept      {id}          → {"kept": whether the tree's file is kept}
// /api/gedcom/families  {id}          → {"family": the drawn family's key, "families": as import
//                                        offers them, "people": [{"key","name","honor","dates"}]}
// /api/gedcom/family    {id, family}  → the tree replaced by the family under the person `family`
//                                        (the replaced one kept as a version): {"tree": the new
//                                        document, and import's "family", "imported", "left",
//                                        "damaged", "shortened", "photos"}
// /api/gedcom/outside   {id}          → {"people": the file's people, "outside": those not in the
//                                        tree as it stands}; both 0 when that cannot be told
#include <string>
#include <string_view>

#include "host/http.h"

namespace gedcom {

// The member of a tree document that names the family of its GEDCOM file it was drawn as: the top
// ancestor's record key. A restored version brings back its own; the page keeps it as it keeps any
// member it does not know.
inline constexpr std::string_view kFamilyMember = "gedcomFamily";

// A tree document as treeJson writes it (one object), with the family member added at its end.
std::string withFamilyMember(std::string document, std::string_view key);

Result<Reply> routeGedcomKept(App& app, const Request& request);
Result<Reply> routeGedcomFamilies(App& app, const Request& request);
Result<Reply> routeGedcomFamily(App& app, const Request& request);
Result<Reply> routeGedcomOutside(App& app, const Request& request);

}  // namespace gedcom
