/*
 * Writes, reads, moves and removes the GEDCOM file kept beside a tree file, whose path always
 * comes from the tree file's path with the extension swapped. keepGedcom and removeOrphanKept take
 * the tree lock themselves, while moveKept and removeKept expect their caller to hold it.
 */
#include "store/kept_gedcom.h"

#include <system_error>
#include <vector>

#include "platform/platform.h"
#include "store/tree_lock.h"
#include "store/tree_store.h"

namespace fs = std::filesystem;

fs::path keptBeside(const fs::path& treeFile) {
  fs::path kept = treeFile;
  // For "<id>.json" this gives "<id>.ged" in the same folder.
  kept.replace_extension(".ged");
  return kept;
}

Status keepGedcom(std::string_view id, std::string_view bytes) {
  TreeLock lock(id);
  fs::path target = keptBeside(treePath(id));
  fs::path temp = target;
  temp += ".tmp";
  auto kept = platform::replaceFile(temp, target, bytes);
  if (!kept) {
    std::error_code ec;
    // A failed replace can leave the temporary file behind, so it is removed here; an error while
    // removing it is ignored.
    fs::remove(temp, ec);
    return Fail{"לא הצלחנו לשמור את קובץ ה-GEDCOM ליד העץ"};
  }
  return {};
}

Result<std::string> keptGedcom(std::string_view id) {
  auto bytes = platform::readFile(keptBeside(treePath(id)));
  if (!bytes) return Fail{"קובץ ה-GEDCOM שממנו נבנה העץ לא נשמר בתוכנה. אפשר לפתוח אותו שוב מהמסך הראשי."};
  return bytes;
}

bool hasKeptGedcom(std::string_view id) {
  std::error_code ec;
  return fs::is_regular_file(keptBeside(treePath(id)), ec);
}

void moveKept(const fs::path& fromTree, const fs::path& toTree) {
  std::error_code ec;
  fs::path from = keptBeside(fromTree);
  if (!fs::exists(from, ec)) return;
  (void)platform::moveFile(from, keptBeside(toTree));
}

void removeKept(const fs::path& treeFile) {
  std::error_code ec;
  fs::remove(keptBeside(treeFile), ec);
}

void removeOrphanKept(const fs::path& dir, std::string (*idOf)(std::string_view keptName)) {
  std::vector<fs::path> kept;  // gathered first: removing while iterating may skip names
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".ged") kept.push_back(it->path());
  for (const auto& file : kept) {
    std::string id = idOf(platform::textOf(file.filename()));
    if (id.empty()) continue;
    // Each file is checked under its tree's lock, so a tree file in the middle of a move is not
    // taken for gone.
    TreeLock lock(id);
    fs::path tree = file;
    tree.replace_extension(".json");
    // The kept file goes only when no ".json" file of the same name sits beside it.
    if (!fs::exists(tree, ec)) fs::remove(file, ec);
  }
}
