#include "store/tree_store.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include "host/app_window.h"
#include "platform/platform.h"
#include "store/tree_id.h"
#include "store/tree_lock.h"
#include "store/tree_versions.h"

namespace fs = std::filesystem;

namespace {

// What a stored file looked like when its head was read. A save replaces the file by a rename, so
// either stamp moves whenever the content may have changed.
struct Stamp {
  std::uintmax_t size = 0;
  fs::file_time_type time;
  bool operator==(const Stamp&) const = default;
};

struct Known {
  Stamp stamp;
  std::optional<TreeHead> head;  // none: the file is not a tree, and is skipped until it changes
};

// Heads of the files in each trees folder seen, by file name. Listing would otherwise parse every
// stored tree in full, photos included, on every /api/trees and /api/state.
std::mutex knownMu;
std::map<std::string, std::map<std::string, Known>> known;

std::optional<Stamp> stampOf(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return std::nullopt;
  Stamp stamp;
  stamp.size = fs::file_size(path, ec);
  if (ec) return std::nullopt;
  stamp.time = fs::last_write_time(path, ec);
  if (ec) return std::nullopt;
  return stamp;
}

// Names that a listing reads: a tree id followed by ".json", exactly as the host writes them.
bool isTreeFileName(std::string_view name) {
  constexpr std::string_view kExtension = ".json";
  return name.size() == 16 + kExtension.size() && name.ends_with(kExtension) &&
         isTreeId(name.substr(0, 16));
}

void remember(const fs::path& file, Stamp stamp, TreeHead head) {
  std::lock_guard lock(knownMu);
  known[platform::textOf(file.parent_path())][platform::textOf(file.filename())] =
      Known{stamp, std::move(head)};
}

}  // namespace

fs::path treesDir() { return dataDir() / "trees"; }

fs::path treePath(std::string_view id) { return treesDir() / platform::pathOf(std::string(id) + ".json"); }

Result<TreeHead> saveTree(std::string_view bytes, std::int64_t now, Keep keep) {
  auto head = headOf(bytes);
  if (!head) return head;
  if (!isTreeId(head->id)) return Fail{"מזהה לא תקין"};

  TreeLock lock(head->id);
  (void)platform::makeDirs(treesDir());  // a failure shows when the file is written
  fs::path target = treePath(head->id);
  fs::path temp = target;
  temp += ".tmp";
  // Before the rename, while the old file is whole under its name: a crash at any point leaves the
  // old tree, the new one, and the version as whole files.
  bool kept = keepReplaced(head->id, target, now, keep == Keep::Always);
  auto replaced = platform::replaceFile(temp, target, bytes);
  if (!replaced) {
    // A failed rename is reported in the system's words, naming both paths; any earlier step
    // means the new document never reached the disk.
    if (replaced.error().text.starts_with("rename ")) return replaced.error();
    return Fail{"לא הצלחנו לשמור את העץ"};
  }
  if (auto stamp = stampOf(target)) remember(target, *stamp, *head);
  if (kept) pruneVersions(head->id, now, bytes.size());
  return head;
}

std::map<std::string, TreeHead> headsIn(const fs::path& dir, bool (*wanted)(std::string_view name)) {
  std::string dirKey = platform::textOf(dir);
  std::map<std::string, std::optional<Stamp>> names;  // in name order
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = platform::textOf(it->path().filename());
    if (wanted(name)) names[name] = stampOf(it->path());
  }

  std::map<std::string, Known> current;
  std::vector<std::pair<std::string, Stamp>> toRead;
  {
    std::lock_guard lock(knownMu);
    auto& before = known[dirKey];
    for (const auto& [name, stamp] : names) {
      if (!stamp) continue;
      auto found = before.find(name);
      if (found != before.end() && found->second.stamp == *stamp) current[name] = found->second;
      else toRead.emplace_back(name, *stamp);
    }
  }
  // Read without the lock, so a save waiting to note its head is not held up by this reading.
  // The stamp was taken before the read: if the file changes in between, the next listing sees a
  // new stamp and reads it again.
  for (auto& [name, stamp] : toRead) {
    auto bytes = platform::readFile(dir / platform::pathOf(name));
    std::optional<TreeHead> head;
    if (bytes)
      if (auto read = headOf(*bytes)) head = std::move(*read);
    current[name] = Known{stamp, std::move(head)};
  }

  std::map<std::string, TreeHead> heads;
  for (const auto& [name, entry] : current)
    if (entry.head) heads.emplace(name, *entry.head);
  {
    std::lock_guard lock(knownMu);
    if (current.empty()) known.erase(dirKey);  // a folder emptied or removed is forgotten whole
    else known[dirKey] = std::move(current);  // forgets files that are gone
  }
  return heads;
}

std::vector<TreeHead> listTrees() {
  std::vector<TreeHead> heads;
  for (auto& [name, head] : headsIn(treesDir(), isTreeFileName)) heads.push_back(std::move(head));
  std::stable_sort(heads.begin(), heads.end(),
                   [](const TreeHead& a, const TreeHead& b) { return a.modified > b.modified; });
  return heads;
}
