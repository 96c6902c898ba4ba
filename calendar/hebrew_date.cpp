#include "calendar/hebrew_date.h"

#include <chrono>

namespace calendar {
namespace {

constexpr int kNisan = 1, kHeshvan = 8, kKislev = 9, kAdar = 12, kTishri = 7;

// What a month's length depends on, worked out once per year so that walking the months of a
// year does not recompute the year's start for every month.
struct YearShape {
  std::int64_t start;  // fixed day number of 1 Tishri
  int length;          // days in the year
  bool leap;
  int lastMonth;
};

YearShape shapeOf(std::int64_t y) {
  std::int64_t start = newYear(y);
  return {start, static_cast<int>(newYear(y + 1) - start), isLeap(y), lastMonth(y)};
}

// A year's length tells whether its Heshvan is long (355 or 385 days) or its Kislev short (353, 383).
bool longHeshvanIn(int yearLength) { return yearLength % 10 == 5; }
bool shortKislevIn(int yearLength) { return yearLength % 10 == 3; }

int monthLength(int month, const YearShape& year) {
  if (month == 2 || month == 4 || month == 6 || month == 10 || month == 13) return 29;
  if (month == kAdar && !year.leap) return 29;
  if (month == kHeshvan && !longHeshvanIn(year.length)) return 29;
  if (month == kKislev && shortKislevIn(year.length)) return 29;
  return 30;
}

std::int64_t fixedIn(const YearShape& year, int month, int day) {
  std::int64_t n = year.start - 1 + day;
  if (month < kTishri) {
    for (int m = kTishri; m <= year.lastMonth; ++m) n += monthLength(m, year);
    for (int m = kNisan; m < month; ++m) n += monthLength(m, year);
  } else {
    for (int m = kTishri; m < month; ++m) n += monthLength(m, year);
  }
  return n;
}

}  // namespace

std::int64_t rataDie(CivilDate date) {
  using namespace std::chrono;
  sys_days midnight{year{date.year} / month{static_cast<unsigned>(date.month)} /
                    day{static_cast<unsigned>(date.day)}};
  return midnight.time_since_epoch().count() + 719163;
}

CivilDate civilOf(std::int64_t n) {
  using namespace std::chrono;
  year_month_day date{sys_days{days{n - 719163}}};
  return {static_cast<int>(date.year()), static_cast<int>(static_cast<unsigned>(date.month())),
          static_cast<int>(static_cast<unsigned>(date.day()))};
}

int weekdayOf(std::int64_t n) { return static_cast<int>(((n % 7) + 7) % 7); }

std::int64_t elapsedDays(std::int64_t y) {
  std::int64_t months = (235 * y - 234) / 19;         // lunar months before year y
  std::int64_t parts = 12084 + 13753 * months;        // the molad, 25920 parts to a day
  std::int64_t days = 29 * months + parts / 25920;
  // Weekday rule: the year never starts on a Sunday, Wednesday or Friday.
  return (3 * (days + 1)) % 7 < 3 ? days + 1 : days;
}

int yearDelay(std::int64_t y) {
  std::int64_t ny0 = elapsedDays(y - 1), ny1 = elapsedDays(y), ny2 = elapsedDays(y + 1);
  if (ny2 - ny1 == 356) return 2;  // else this year would be 356 days long
  if (ny1 - ny0 == 382) return 1;  // else last year would be 382 days long
  return 0;
}

std::int64_t newYear(std::int64_t y) { return kHebrewEpoch + elapsedDays(y) + yearDelay(y); }

int daysInYear(std::int64_t y) { return static_cast<int>(newYear(y + 1) - newYear(y)); }

bool isLeap(std::int64_t y) { return (7 * y + 1) % 19 < 7; }

int lastMonth(std::int64_t y) { return isLeap(y) ? 13 : 12; }

bool longHeshvan(std::int64_t y) { return longHeshvanIn(daysInYear(y)); }

bool shortKislev(std::int64_t y) { return shortKislevIn(daysInYear(y)); }

int daysInMonth(int month, std::int64_t y) { return monthLength(month, shapeOf(y)); }

std::int64_t fixed(std::int64_t y, int month, int day) { return fixedIn(shapeOf(y), month, day); }

HDate toHebrew(std::int64_t n) {
  // (n - epoch) over the mean year of 35975351 / 98496 days, rounded down: never past the true year.
  std::int64_t y = (98496 * n + 135277065792) / 35975351;
  while (newYear(y + 1) <= n) ++y;
  YearShape year = shapeOf(y);
  int month = n < fixedIn(year, kNisan, 1) ? kTishri : kNisan;
  while (fixedIn(year, month, monthLength(month, year)) < n) ++month;
  return {y, month, static_cast<int>(n - fixedIn(year, month, 1) + 1)};
}

HDate hebrewOf(CivilDate date) { return toHebrew(rataDie(date)); }

}  // namespace calendar
