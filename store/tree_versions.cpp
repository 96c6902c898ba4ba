#include "store/tree_versions.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "host/app_window.h"
#include "host/json_write.h"
#include "platform/platform.h"
#include "store/clock.h"
#include "store/tree_id.h"
#include "store/tree_store.h"
#include "store/version_rules.h"

namespace fs = std::filesystem;

namespace {

const Fail kNoVersion{"הגרסה לא נמצאה"};

// The time in a version's file name: the time, then ".json".
std::optional<std::int64_t> versionTimeOf(std::string_view name) {
  constexpr std::string_view kExtension = ".json";
  if (!name.ends_with(kExtension)) return std::nullopt;
  return millisOf(name.substr(0, name.size() - kExtension.size()));
}

bool isVersionFileName(std::string_view name) { return versionTimeOf(name).has_value(); }

fs::path versionPath(std::string_view id, std::int64_t time) {
  return versionsDir(id) / platform::pathOf(std::to_string(time) + ".json");
}

// The versions in a tree's folder, in no order.
std::vector<KeptVersion> keptIn(const fs::path& dir) {
  std::vector<KeptVersion> kept;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    auto time = versionTimeOf(platform::textOf(it->path().filename()));
    if (!time) continue;
    std::error_code sizeEc;
    auto size = it->file_size(sizeEc);
    if (!sizeEc) kept.push_back({*time, size});
  }
  return kept;
}

// A copy, made the same atomic way as a tree, for a volume without hard links.
bool copyVersion(const fs::path& treeFile, const fs::path& target) {
  auto bytes = platform::readFile(treeFile);
  if (!bytes) return false;
  fs::path temp = target;
  temp += ".tmp";
  return platform::replaceFile(temp, target, *bytes).ok();
}

}  // namespace

fs::path versionsRoot() { return dataDir() / "versions"; }

fs::path versionsDir(std::string_view id) { return versionsRoot() / platform::pathOf(id); }

bool keepReplaced(std::string_view id, const fs::path& treeFile, std::int64_t now, bool always) {
  std::error_code ec;
  if (!fs::is_regular_file(treeFile, ec)) return false;  // a new tree replaces nothing
  fs::path dir = versionsDir(id);
  std::optional<std::int64_t> newest;
  for (const auto& v : keptIn(dir)) newest = std::max(newest.value_or(v.time), v.time);
  if (!always && !versionDue(newest, now)) return false;
  if (!platform::makeDirs(dir)) return false;
  // Names are times; two versions kept within one millisecond (a restore right after a save) take
  // the next free one.
  std::int64_t time = std::max(now, newest ? *newest + 1 : now);
  fs::path target = versionPath(id, time);
  if (platform::linkFile(treeFile, target)) return true;
  if (fs::exists(target, ec)) return false;
  return copyVersion(treeFile, target);
}

void pruneVersions(std::string_view id, std::int64_t now, std::uintmax_t treeSize) {
  fs::path dir = versionsDir(id);
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string name = platform::textOf(it->path().filename());
    std::error_code removeEc;
    if (name.ends_with(".tmp")) fs::remove(it->path(), removeEc);  // a copy cut off by a crash
  }
  for (std::int64_t time : versionsToDrop(keptIn(dir), now, treeSize)) fs::remove(versionPath(id, time), ec);
}

std::vector<VersionHead> listVersions(std::string_view id) {
  std::vector<VersionHead> versions;
  for (auto& [name, head] : headsIn(versionsDir(id), isVersionFileName))
    versions.push_back({*versionTimeOf(name), std::move(head)});
  std::sort(versions.begin(), versions.end(),
            [](const VersionHead& a, const VersionHead& b) { return a.time > b.time; });
  return versions;
}

std::string versionsJson(const std::vector<VersionHead>& versions) {
  return jsonArray(versions, [](const VersionHead& v) {
    return json::ObjectWriter()
        .integer("time", v.time)
        .text("title", v.head.title)
        .integer("people", v.head.people)
        .integer("modified", v.head.modified)
        .done();
  });
}

Result<std::string> readVersion(std::string_view id, std::int64_t time) {
  if (!isTreeId(id) || time < 0) return kNoVersion;
  auto bytes = platform::readFile(versionPath(id, time));
  if (!bytes) return kNoVersion;
  return bytes;
}

Result<std::string> restoreVersion(std::string_view id, std::int64_t time, std::int64_t now) {
  auto bytes = readVersion(id, time);
  if (!bytes) return bytes;
  // A version is stored under its own tree's id; one that names another tree (edited by hand) is
  // not this tree's, and must never overwrite that other tree.
  auto head = headOf(*bytes);
  if (!head || head->id != id) return kNoVersion;
  auto saved = saveTree(*bytes, now, Keep::Always);
  if (!saved) return saved.error();
  return bytes;
}
