#include "calendar/hebrew_date.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

namespace calendar {

// Readable failures: "5784-13-14" rather than the bytes of the record.
void PrintTo(const HDate& date, std::ostream* out) {
  *out << date.year << "-" << date.month << "-" << date.day;
}

namespace {

struct KnownDay {
  CivilDate civil;
  std::int64_t fixedDay;
  HDate hebrew;
};

const KnownDay kKnownDays[] = {
    {{1, 1, 1}, 1, {3761, 10, 18}},
    {{1984, 9, 27}, 724546, {5745, 7, 1}},  // a year delayed by 2 days
    {{1985, 3, 15}, 724715, {5745, 12, 22}},
    {{2005, 10, 4}, 732223, {5766, 7, 1}},  // a year delayed by 1 day
    {{2024, 2, 24}, 738940, {5784, 12, 15}},  // Adar I
    {{2024, 3, 24}, 738969, {5784, 13, 14}},  // Adar II
    {{2024, 10, 3}, 739162, {5785, 7, 1}},
    {{2025, 4, 13}, 739354, {5785, 1, 15}},
    {{2025, 9, 22}, 739516, {5785, 6, 29}},  // last day of a year
    {{2025, 9, 23}, 739517, {5786, 7, 1}},
    {{1970, 1, 1}, 719163, {5730, 10, 23}},
    {{0, 1, 1}, -365, {3760, 11, 8}},  // first accepted day, in a leap year before day 1
    {{9999, 12, 31}, 3652059, {13760, 8, 28}},  // last accepted day
};

TEST(HebrewDate, KnownDaysConvertBothWays) {
  for (const auto& c : kKnownDays) {
    SCOPED_TRACE(c.fixedDay);
    EXPECT_EQ(rataDie(c.civil), c.fixedDay);
    EXPECT_EQ(toHebrew(c.fixedDay), c.hebrew);
    EXPECT_EQ(hebrewOf(c.civil), c.hebrew);
    EXPECT_EQ(fixed(c.hebrew.year, c.hebrew.month, c.hebrew.day), c.fixedDay);
  }
}

TEST(HebrewDate, YearDelaysFollowTheNeighbouringYears) {
  EXPECT_EQ(yearDelay(5745), 2);
  EXPECT_EQ(yearDelay(5766), 1);
  EXPECT_EQ(yearDelay(5785), 0);
  EXPECT_EQ(newYear(5785), 739162);
  EXPECT_EQ(fixed(5785, 1, 15), 739354);
}

TEST(HebrewDate, YearLengthsAndLeapYears) {
  struct Year {
    std::int64_t year;
    int days;
    bool leap;
  };
  const Year kYears[] = {{5781, 353, false}, {5782, 384, true},  {5783, 355, false},
                         {5784, 383, true},  {5785, 355, false}, {5786, 354, false}};
  for (const auto& c : kYears) {
    EXPECT_EQ(daysInYear(c.year), c.days) << c.year;
    EXPECT_EQ(isLeap(c.year), c.leap) << c.year;
    EXPECT_EQ(lastMonth(c.year), c.leap ? 13 : 12) << c.year;
  }
}

TEST(HebrewDate, MonthLengthsFollowTheYearLength) {
  // 5784 has 383 days: short Heshvan and Kislev, Adar I of 30 days and an Adar II.
  EXPECT_FALSE(longHeshvan(5784));
  EXPECT_TRUE(shortKislev(5784));
  EXPECT_EQ(daysInMonth(8, 5784), 29);
  EXPECT_EQ(daysInMonth(9, 5784), 29);
  EXPECT_EQ(daysInMonth(12, 5784), 30);
  EXPECT_EQ(daysInMonth(13, 5784), 29);
  // 5785 has 355 days: long Heshvan and Kislev, one Adar of 29 days.
  EXPECT_TRUE(longHeshvan(5785));
  EXPECT_FALSE(shortKislev(5785));
  EXPECT_EQ(daysInMonth(8, 5785), 30);
  EXPECT_EQ(daysInMonth(9, 5785), 30);
  EXPECT_EQ(daysInMonth(12, 5785), 29);
  // 5786 has 354 days: the regular pattern.
  EXPECT_EQ(daysInMonth(8, 5786), 29);
  EXPECT_EQ(daysInMonth(9, 5786), 30);
}

// The first day of the month after the date's month, in the year's order 7..12 (13), 1..6.
HDate firstOfNextMonth(const HDate& date) {
  if (date.month == 6) return {date.year + 1, 7, 1};
  if (date.month == lastMonth(date.year)) return {date.year, 1, 1};
  return {date.year, date.month + 1, 1};
}

// One walk over every accepted civil day, 0000-01-01 to 9999-12-31: the civil calendar counts
// each day once, the Hebrew date of each day converts back to it, and the Hebrew dates of
// consecutive days follow each other without a gap or a repeat.
TEST(HebrewDate, EveryAcceptedDayConvertsBackAndFollowsTheDayBefore) {
  CivilDate civil{0, 1, 1};
  std::int64_t n = rataDie(civil);
  ASSERT_EQ(n, -365);
  HDate before = toHebrew(n - 1);
  int failures = 0;
  for (;;) {
    HDate hebrew = toHebrew(n);
    HDate expected = before.day < daysInMonth(before.month, before.year)
                         ? HDate{before.year, before.month, before.day + 1}
                         : firstOfNextMonth(before);
    if (hebrew != expected || fixed(hebrew.year, hebrew.month, hebrew.day) != n) {
      ADD_FAILURE() << "day " << n << ": " << hebrew.year << "-" << hebrew.month << "-" << hebrew.day;
      if (++failures == 10) return;
    }
    before = hebrew;

    if (civil == CivilDate{9999, 12, 31}) break;
    if (civil.day < daysInCivilMonth(civil.year, civil.month)) {
      ++civil.day;
    } else if (civil.month < 12) {
      civil = {civil.year, civil.month + 1, 1};
    } else {
      civil = {civil.year + 1, 1, 1};
    }
    ++n;
    if (rataDie(civil) != n) {
      ADD_FAILURE() << "civil " << civil.year << "-" << civil.month << "-" << civil.day;
      if (++failures == 10) return;
    }
  }
  EXPECT_EQ(n, 3652059);
  EXPECT_EQ(before, (HDate{13760, 8, 28}));
}

TEST(HebrewDate, MonthLengthsAddUpToTheYear) {
  for (std::int64_t year = 3759; year <= 13761; ++year) {
    int days = daysInYear(year);
    bool leap = isLeap(year);
    ASSERT_TRUE(days == 353 || days == 354 || days == 355 || days == 383 || days == 384 ||
                days == 385)
        << year << ": " << days;
    ASSERT_EQ(leap, days > 380) << year;
    int sum = 0;
    for (int month = 1; month <= lastMonth(year); ++month) sum += daysInMonth(month, year);
    ASSERT_EQ(sum, days) << year;
    ASSERT_EQ(fixed(year, 7, 1), newYear(year)) << year;
    ASSERT_EQ(fixed(year, 6, daysInMonth(6, year)) + 1, newYear(year + 1)) << year;
  }
}

}  // namespace
}  // namespace calendar
