#pragma once
// Which earlier versions of a tree are kept: plain rules over times and sizes, with no files.
#include <cstdint>
#include <optional>
#include <vector>

inline constexpr std::int64_t kHourMs = 3'600'000;
inline constexpr std::int64_t kDayMs = 24 * kHourMs;
inline constexpr std::uintmax_t kVersionsFloor = 200'000'000;  // bytes every tree may keep

struct KeptVersion {
  std::int64_t time = 0;   // milliseconds since 1970 when it stopped being the tree
  std::uintmax_t size = 0;  // bytes
};

// Whether a save at `now` keeps the file it replaces: when no version is kept yet, or the newest is
// older than an hour, so that a day of editing keeps a handful and not hundreds.
bool versionDue(std::optional<std::int64_t> newest, std::int64_t now);

// The times of the versions to remove at `now`. Kept: every version of the last day; the newest of
// each day (UTC) for the last 30 days; the newest of each month (UTC) before that. Then, oldest
// first, as many go as needed to bring the rest within max(5 x `treeSize`, 200 MB).
std::vector<std::int64_t> versionsToDrop(std::vector<KeptVersion> versions, std::int64_t now,
                                         std::uintmax_t treeSize);
