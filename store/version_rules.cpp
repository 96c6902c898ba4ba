#include "store/version_rules.h"

#include <algorithm>
#include <chrono>
#include <set>

namespace {

constexpr std::int64_t kMonthBand = 30 * kDayMs;

// Whole days since 1970 (UTC), rounding down also before 1970.
std::int64_t dayOf(std::int64_t time) { return time >= 0 ? time / kDayMs : (time - kDayMs + 1) / kDayMs; }

// Months since 1970 by the civil calendar (UTC).
std::int64_t monthOf(std::int64_t time) {
  using namespace std::chrono;
  year_month_day date{sys_days{days{dayOf(time)}}};
  return (static_cast<int>(date.year()) - 1970) * 12 + static_cast<unsigned>(date.month()) - 1;
}

}  // namespace

bool versionDue(std::optional<std::int64_t> newest, std::int64_t now) {
  return !newest || now - *newest >= kHourMs;
}

std::vector<std::int64_t> versionsToDrop(std::vector<KeptVersion> versions, std::int64_t now,
                                         std::uintmax_t treeSize) {
  std::sort(versions.begin(), versions.end(),
            [](const KeptVersion& a, const KeptVersion& b) { return a.time > b.time; });
  // Newest first, so the first version met in a day or month is the one that stays for it.
  std::vector<KeptVersion> kept;
  std::vector<std::int64_t> drop;
  std::set<std::int64_t> daysTaken, monthsTaken;
  for (const auto& v : versions) {
    std::int64_t age = now - v.time;
    bool keep = age < kDayMs ? true
                : age < kMonthBand ? daysTaken.insert(dayOf(v.time)).second
                                   : monthsTaken.insert(monthOf(v.time)).second;
    if (keep) kept.push_back(v);
    else drop.push_back(v.time);
  }

  std::uintmax_t limit = std::max(treeSize * 5, kVersionsFloor);
  std::uintmax_t total = 0;
  for (const auto& v : kept) total += v.size;
  for (auto it = kept.rbegin(); it != kept.rend() && total > limit; ++it) {  // oldest first
    total -= it->size;
    drop.push_back(it->time);
  }
  return drop;
}
