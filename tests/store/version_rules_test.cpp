#include "store/version_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

namespace {

// 2024-03-10 12:00 UTC, a time well inside a month, in milliseconds.
constexpr std::int64_t kNow = 1710072000000;

std::set<std::int64_t> keptAfter(const std::vector<KeptVersion>& versions, std::int64_t now, std::uintmax_t tree) {
  std::set<std::int64_t> kept;
  for (const auto& v : versions) kept.insert(v.time);
  for (auto t : versionsToDrop(versions, now, tree)) kept.erase(t);
  return kept;
}

TEST(VersionRules, AVersionIsDueAnHourAfterTheLast) {
  struct Case { std::optional<std::int64_t> newest; std::int64_t now; bool due; };
  const Case cases[] = {
      {std::nullopt, kNow, true},
      {kNow - kHourMs, kNow, true},
      {kNow - kHourMs + 1, kNow, false},
      {kNow, kNow, false},
      {kNow + kDayMs, kNow, false},  // a clock put back: nothing kept until it passes the newest
  };
  for (const auto& c : cases) EXPECT_EQ(versionDue(c.newest, c.now), c.due) << c.now - c.newest.value_or(0);
}

// One version an hour for 100 days: all of the last day stay, one a day for the month, one a
// month before that, and each one that stays is the newest of its day or month.
TEST(VersionRules, HourlyVersionsThinToDaysAndMonths) {
  std::vector<KeptVersion> versions;
  for (std::int64_t t = kNow - 100 * kDayMs; t < kNow; t += kHourMs) versions.push_back({t, 1000});
  auto kept = keptAfter(versions, kNow, 1000);

  std::int64_t lastDay = 0, lastMonth = 0, older = 0;
  for (auto t : kept) {
    std::int64_t age = kNow - t;
    if (age < kDayMs) ++lastDay;
    else if (age < 30 * kDayMs) ++lastMonth;
    else ++older;
  }
  EXPECT_EQ(lastDay, 23);    // 1 to 23 hours old
  EXPECT_EQ(lastMonth, 30);  // 9 February 13:00 to 9 March 12:00: thirty days, one each
  EXPECT_EQ(older, 3);       // 1 December to 9 February: December, January, February
  // The newest of each day that is kept is its 23:00 version; the newest of December is on the 31st.
  EXPECT_TRUE(kept.count(kNow - 3 * kDayMs - 12 * kHourMs + 23 * kHourMs));  // 7 March, 23:00
  EXPECT_TRUE(kept.count(1704063600000));  // 2023-12-31 23:00 UTC

  // Thinning what is left again changes nothing.
  std::vector<KeptVersion> survivors;
  for (auto t : kept) survivors.push_back({t, 1000});
  EXPECT_EQ(keptAfter(survivors, kNow, 1000), kept);
}

TEST(VersionRules, SizeBoundDropsTheOldestFirst) {
  constexpr std::uintmax_t kMB = 1000 * 1000;
  struct Case {
    std::uintmax_t tree;     // bytes of the tree
    std::uintmax_t each;     // bytes of each of ten versions, one an hour
    std::size_t keptCount;   // how many of the ten stay (the newest)
  };
  const Case cases[] = {
      {1 * kMB, 19 * kMB, 10},   // 190 MB: within the 200 MB floor
      {1 * kMB, 25 * kMB, 8},    // 250 MB: the two oldest go
      {30 * kMB, 25 * kMB, 8},   // 5 x 30 MB = 150 MB is below the floor: 200 MB holds eight
      {50 * kMB, 40 * kMB, 6},   // 5 x 50 MB = 250 MB: six of 40 MB
  };
  for (const auto& c : cases) {
    std::vector<KeptVersion> versions;
    for (int i = 0; i < 10; ++i) versions.push_back({kNow - (10 - i) * kHourMs, c.each});
    auto kept = keptAfter(versions, kNow, c.tree);
    EXPECT_EQ(kept.size(), c.keptCount) << c.tree << " " << c.each;
    // The ones that stay are the newest.
    EXPECT_EQ(*kept.rbegin(), kNow - kHourMs);
    EXPECT_EQ(*kept.begin(), kNow - static_cast<std::int64_t>(kept.size()) * kHourMs);
  }
}

}  // namespace
