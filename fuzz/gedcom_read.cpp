// Fuzz target: any bytes through the GEDCOM reader, the family choice, the tree it builds and the
// writer, as /api/import and /api/export would take them.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "gedcom/family_tree.h"
#include "gedcom/gedcom_write.h"
#include "gedcom/graph.h"
#include "gedcom/tree_doc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto graph = gedcom::readGedcom(bytes);
  if (!graph) return 0;
  auto families = gedcom::largestFamilies(*graph, 5);
  if (families.empty()) return 0;
  std::int64_t imported = 0;
  auto tree = gedcom::treeUnder(*graph, families.front().root, &imported);
  // The tree keeps the document's rules: everyone but the root is the child in one union or the
  // spouse in one union, never both and never twice.
  std::vector<int> placed(tree.people.size(), 0);
  for (const auto& u : tree.unions) {
    if (u.b != gedcom::kNobody) ++placed[u.b];
    for (auto kid : u.kids) ++placed[kid];
  }
  for (std::size_t p = 0; p < placed.size(); ++p)
    if (placed[p] != (p == 0 ? 0 : 1)) __builtin_trap();
  auto again = gedcom::treeFromJson(gedcom::treeJson(tree, "0123456789abcdef", 1));
  if (again) gedcom::writeGedcom(*again, "1 JAN 2026");
  return 0;
}
