/*
 * Moves tree files into the deleted folder and back, under names made of the tree id and the
 * deletion time in milliseconds, each time under that tree's lock. Every walk of the folder reads
 * id and time from the file name with deletedNameOf, and passes over names that do not parse. Each
 * move or removal of a tree file is followed by moveKept or removeKept, so its kept GEDCOM file
 * goes with it. purgeExpired sweeps out expired files, kept files without a tree, and versions
 * that no file owns.
 */
#include "store/deleted_trees.h"

#include <algorithm>
#include <system_error>

#include "host/app_window.h"
#include "host/json_write.h"
#include "platform/platform.h"
#include "store/clock.h"
#include "store/kept_gedcom.h"
#include "store/tree_id.h"
#include "store/tree_lock.h"
#include "store/tree_store.h"
#include "store/tree_versions.h"

namespace fs = std::filesystem;

namespace {

const Fail kNotFound{"העץ לא נמצא"};

// One deleted file's name, read back: the 16-character id and the time of deletion.
struct DeletedName {
  std::string id;
  std::int64_t deleted = 0;
};

// "<tree id>-<milliseconds>.json", exactly as a deletion names it.
std::optional<DeletedName> deletedNameOf(std::string_view name) {
  constexpr std::string_view kExtension = ".json";
  // The shortest name allowed is 23 bytes: 16 id characters, the dash, one time character and the
  // extension, so the time then sits alone at index 17.
  if (name.size() < 16 + 2 + kExtension.size() || !name.ends_with(kExtension) || name[16] != '-')
    return std::nullopt;
  std::string_view id = name.substr(0, 16);
  auto time = millisOf(name.substr(17, name.size() - 17 - kExtension.size()));
  // Both tests are needed: a name with 16 characters that are not hex digits before a dash must
  // not pass.
  if (!isTreeId(id) || !time) return std::nullopt;
  return DeletedName{std::string(id), *time};
}

bool isDeletedFileName(std::string_view name) { return deletedNameOf(name).has_value(); }

fs::path deletedPath(std::string_view id, std::int64_t deleted) {
  return deletedDir() / platform::pathOf(std::string(id) + "-" + std::to_string(deleted) + ".json");
}

std::vector<DeletedName> deletedEntries() {
  std::vector<DeletedName> entries;
  std::error_code ec;
  // A missing or unreadable folder gives an empty list, not a failure, and an error partway
  // through ends the walk with what was already found.
  for (fs::directory_iterator it(deletedDir(), ec), end; !ec && it != end; it.increment(ec))
    if (auto entry = deletedNameOf(platform::textOf(it->path().filename()))) entries.push_back(*entry);
  return entries;
}

std::optional<std::int64_t> latestDeletion(std::string_view id) {
  std::optional<std::int64_t> latest;
  for (const auto& entry : deletedEntries())
    if (entry.id == id) latest = std::max(latest.value_or(entry.deleted), entry.deleted);
  return latest;
}

std::uintmax_t sizeOf(const fs::path& file) {
  std::error_code ec;
  auto size = fs::file_size(file, ec);
  return ec ? 0 : size;
}

// With the tree's lock held: versions that neither a stored nor a deleted tree owns go; the others
// are thinned by the keeping rules.
void tidyVersions(std::string_view id, std::int64_t now) {
  std::error_code ec;
  // A stored tree comes first: its file, not a deleted copy's, sizes the pruning, even when
  // deleted copies of the id also exist.
  if (fs::exists(treePath(id), ec)) {
    pruneVersions(id, now, sizeOf(treePath(id)));
  } else if (auto latest = latestDeletion(id)) {
    pruneVersions(id, now, sizeOf(deletedPath(id, *latest)));
  } else {
    fs::remove_all(versionsDir(id), ec);
  }
}

}  // namespace

fs::path deletedDir() { return dataDir() / "deleted"; }

Status deleteTree(std::string_view id, std::int64_t now) {
  TreeLock lock(id);  // not in the middle of a save, which would bring the file back
  std::error_code ec;
  // Nothing to delete counts as success, so a repeated delete request does not fail.
  if (!fs::exists(treePath(id), ec)) return {};
  const Fail notDeleted{"לא הצלחנו למחוק את העץ"};
  if (!platform::makeDirs(deletedDir())) return notDeleted;
  // The time is raised one millisecond at a time until the name is free, so an earlier deleted
  // copy is not overwritten.
  std::int64_t when = now;
  while (fs::exists(deletedPath(id, when), ec)) ++when;  // deleted twice within a millisecond
  if (!platform::moveFile(treePath(id), deletedPath(id, when))) return notDeleted;
  // Runs only after the tree file has moved, so a failed move leaves the kept file beside the
  // tree, which is still stored.
  moveKept(treePath(id), deletedPath(id, when));
  return {};
}

std::vector<DeletedTree> listDeleted(std::int64_t now) {
  std::vector<DeletedTree> trees;
  for (auto& [name, head] : headsIn(deletedDir(), isDeletedFileName)) {
    auto entry = *deletedNameOf(name);
    if (now - entry.deleted >= kDeletedKeptMs) continue;  // gone at the next start
    // The id is taken from the file name, the same name that restore and purge look the file up
    // by.
    head.id = entry.id;
    trees.push_back({std::move(head), entry.deleted});
  }
  std::stable_sort(trees.begin(), trees.end(),
                   [](const DeletedTree& a, const DeletedTree& b) { return a.deleted > b.deleted; });
  return trees;
}

std::string deletedJson(const std::vector<DeletedTree>& trees) {
  return jsonArray(trees, [](const DeletedTree& tree) { return headWriter(tree.head).integer("deleted", tree.deleted).done(); });
}

Result<TreeHead> restoreDeleted(std::string_view id, std::optional<std::int64_t> deleted) {
  if (!isTreeId(id)) return kNotFound;
  TreeLock lock(id);
  // With no time given, the latest deletion is chosen: of deletions at 5 and 9, the one at 9.
  if (!deleted) deleted = latestDeletion(id);
  std::error_code ec;
  if (!deleted || *deleted < 0 || !fs::is_regular_file(deletedPath(id, *deleted), ec)) return kNotFound;
  fs::path target = treePath(id);
  if (fs::exists(target, ec)) return Fail{"עץ עם אותו מזהה כבר נמצא בעצים שלכם"};
  (void)platform::makeDirs(treesDir());  // a failure shows in the move
  if (!platform::moveFile(deletedPath(id, *deleted), target)) return Fail{"לא הצלחנו לשחזר את העץ"};
  moveKept(deletedPath(id, *deleted), target);
  // The fallback head carries the id, an empty title and zeros. It is returned when the moved file
  // cannot be read or parsed; the restore itself has already succeeded.
  TreeHead head{std::string(id), "", 0, 0};
  if (auto bytes = platform::readFile(target))
    if (auto read = headOf(*bytes)) head = std::move(*read);
  return head;
}

Status purgeDeleted(std::string_view id, std::int64_t deleted) {
  // Unlike restore, a time is required here, so no default ever picks the file that goes for good.
  if (!isTreeId(id) || deleted < 0) return kNotFound;
  TreeLock lock(id);
  fs::path file = deletedPath(id, deleted);
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) return kNotFound;
  if (!fs::remove(file, ec)) return Fail{"לא הצלחנו למחוק את העץ"};
  removeKept(file);
  // Versions go only when neither a stored tree nor another deleted copy of the id remains.
  if (!fs::exists(treePath(id), ec) && !latestDeletion(id)) fs::remove_all(versionsDir(id), ec);
  return {};
}

void purgeExpired(std::int64_t now) {
  for (const auto& entry : deletedEntries()) {
    if (now - entry.deleted < kDeletedKeptMs) continue;
    TreeLock lock(entry.id);
    std::error_code ec;
    fs::remove(deletedPath(entry.id, entry.deleted), ec);
    removeKept(deletedPath(entry.id, entry.deleted));
  }
  // Kept GEDCOM files whose tree is gone, in either folder.
  removeOrphanKept(deletedDir(), [](std::string_view name) {
    // A kept name ends in ".ged", four bytes that are swapped for ".json" so that the deleted-name
    // rule can read the id.
    auto entry = deletedNameOf(std::string(name.substr(0, name.size() - 4)) + ".json");
    return entry ? entry->id : std::string();
  });
  removeOrphanKept(treesDir(), [](std::string_view name) {
    std::string id(name.substr(0, name.size() - 4));
    return name.size() == 16 + 4 && isTreeId(id) ? id : std::string();
  });
  std::vector<std::string> ids;  // gathered first: tidying may remove folders of the listing
  std::error_code ec;
  for (fs::directory_iterator it(versionsRoot(), ec), end; !ec && it != end; it.increment(ec)) {
    std::string id = platform::textOf(it->path().filename());
    if (isTreeId(id)) ids.push_back(std::move(id));  // any other name is not ours: left alone
  }
  for (const auto& id : ids) {
    TreeLock lock(id);
    tidyVersions(id, now);
  }
}
