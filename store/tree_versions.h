#pragma once
// Earlier versions of each tree: the files that saves replaced, kept by the rules of
// version_rules.h in a folder per tree beside the trees folder, named by the time each was kept.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "host/result.h"
#include "store/tree_head.h"

// The data folder followed by "versions"; and the folder of one checked tree id in it.
std::filesystem::path versionsRoot();
std::filesystem::path versionsDir(std::string_view id);

// Keeps the tree file of `id` as a version kept at `now` when the file exists and a version is due
// (or `always`). The version is a second name of the file, not a copy, so this costs the same
// whatever the tree's size; the caller then renames the new file over the tree's name. Called with
// the tree's lock held. A version that cannot be kept never stops the save. True when one was kept.
bool keepReplaced(std::string_view id, const std::filesystem::path& treeFile, std::int64_t now, bool always);

// Removes the versions of `id` that the keeping rules no longer hold at `now` for a tree of
// `treeSize` bytes, and what an interrupted copy left behind. Called with the tree's lock held.
void pruneVersions(std::string_view id, std::int64_t now, std::uintmax_t treeSize);

struct VersionHead {
  std::int64_t time = 0;  // when it was kept: the tree was like this until then
  TreeHead head;
};

// The kept versions of `id` that hold a tree, newest first.
std::vector<VersionHead> listVersions(std::string_view id);
// The list as the host's JSON: `time`, `title`, `people`, `modified` for each.
std::string versionsJson(const std::vector<VersionHead>& versions);

// The bytes of one version, as they were stored.
Result<std::string> readVersion(std::string_view id, std::int64_t time);

// Makes a version the tree again and answers with its bytes. The tree as it stands is kept as a
// version first, so that the restore can itself be undone.
Result<std::string> restoreVersion(std::string_view id, std::int64_t time, std::int64_t now);
