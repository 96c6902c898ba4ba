/*
 * Tests how a date of death or birth carries into a later Hebrew year, and how a family calendar
 * gathers those anniversaries over a span of Hebrew years. The cases run through toHebrew so that
 * they compare dates as month and day, with months numbered from Nisan as 1, so that Tishri is 7,
 * Heshvan 8, Kislev 9, Tevet 10, Shevat 11, Adar or Adar I 12 and Adar II 13.
 */
#include "calendar/anniversary.h"

#include <gtest/gtest.h>

#include <ostream>

#include "calendar/family_calendar.h"

namespace calendar {

// Google Test looks for PrintTo beside HDate, so a failed EXPECT_EQ shows the dates themselves and
// not their raw bytes.
void PrintTo(const HDate& date, std::ostream* out);  // in hebrew_date_test.cpp

namespace {

// Years used below: 5783 has 355 days (30 Heshvan, 30 Kislev), 5784 383 (leap; 29 Heshvan, 29
// Kislev), 5785 355, 5786 354 (29 Heshvan, 30 Kislev); 5787 is a leap year.
struct Case {
  // Printed after a failed check, because each table runs inside one test and this text is what
  // names the failing row.
  const char* rule;
  HDate original;
  // The Hebrew year whose anniversary is asked for.
  std::int64_t year;
  HDate expected;
};

// A missing 30th follows the first anniversary: 30 Heshvan 5783 met no 30 Heshvan in 5784, so it
// keeps the last day of Heshvan (30 in 5785, 29 in 5786), while 30 Heshvan 5763 met one in 5764
// and so moves to 1 Kislev whenever a year lacks it.
const Case kYahrzeits[] = {
    // 5763 and 5764 both have a 30 Heshvan; 5784 has none, and 5786 and 5765 neither.
    {"30 Heshvan, first anniversary without one: the last day of Heshvan", {5783, 8, 30}, 5785, {5785, 8, 30}},
    {"30 Heshvan, first anniversary without one, in a short year", {5783, 8, 30}, 5786, {5786, 8, 29}},
    {"30 Heshvan, first anniversary with one", {5763, 8, 30}, 5764, {5764, 8, 30}},
    {"30 Heshvan, first anniversary with one, in a short year: 1 Kislev", {5763, 8, 30}, 5765, {5765, 9, 1}},
    {"30 Kislev, first anniversary without one: the last day of Kislev", {5783, 9, 30}, 5784, {5784, 9, 29}},
    {"30 Kislev, first anniversary without one, in a full year", {5783, 9, 30}, 5785, {5785, 9, 30}},
    {"30 Kislev, first anniversary with one", {5785, 9, 30}, 5786, {5786, 9, 30}},
    {"30 Kislev, first anniversary with one, in a short year: 1 Tevet", {5785, 9, 30}, 5790, {5790, 10, 1}},
    {"Adar of a common year in a leap year: Adar I", {5785, 12, 7}, 5787, {5787, 12, 7}},
    {"Adar of a common year in a common year", {5785, 12, 7}, 5786, {5786, 12, 7}},
    {"Adar I in a common year: Adar", {5784, 12, 15}, 5785, {5785, 12, 15}},
    {"Adar I in a leap year: Adar I", {5784, 12, 15}, 5787, {5787, 12, 15}},
    {"30 Adar I, first yahrzeit (a common year): 30 Shevat", {5784, 12, 30}, 5785, {5785, 11, 30}},
    {"30 Adar I in a leap year", {5784, 12, 30}, 5787, {5787, 12, 30}},
    {"Adar II in a common year: Adar", {5784, 13, 14}, 5785, {5785, 12, 14}},
    {"Adar II in a leap year: Adar II", {5784, 13, 14}, 5787, {5787, 13, 14}},
    {"an ordinary day", {5745, 12, 22}, 5786, {5786, 12, 22}},
};

// Unlike a yahrzeit, a birthday on a missing 30th always moves to the next month's first day, and
// plain Adar becomes Adar II, not Adar I, in a leap year.
const Case kBirthdays[] = {
    {"30 Heshvan in a year without one: 1 Kislev", {5785, 8, 30}, 5786, {5786, 9, 1}},
    {"30 Kislev in a year without one: 1 Tevet", {5783, 9, 30}, 5784, {5784, 10, 1}},
    {"30 Kislev in a year with one", {5785, 9, 30}, 5786, {5786, 9, 30}},
    {"Adar of a common year in a leap year: Adar II", {5785, 12, 7}, 5787, {5787, 13, 7}},
    {"Adar I in a common year: Adar", {5784, 12, 15}, 5785, {5785, 12, 15}},
    {"Adar I in a leap year: Adar I", {5784, 12, 15}, 5787, {5787, 12, 15}},
    {"30 Adar I in a common year: 1 Nisan", {5784, 12, 30}, 5785, {5785, 1, 1}},
    {"Adar II in a common year: Adar", {5784, 13, 14}, 5785, {5785, 12, 14}},
    {"Adar II in a leap year: Adar II", {5784, 13, 14}, 5787, {5787, 13, 14}},
};

TEST(Anniversary, YahrzeitFollowsTheRuleOfEachMissingDay) {
  // yahrzeitIn answers with the day count that toHebrew turns back into an HDate.
  for (const Case& c : kYahrzeits) EXPECT_EQ(toHebrew(yahrzeitIn(c.original, c.year)), c.expected) << c.rule;
}

TEST(Anniversary, HebrewBirthdayFollowsTheRuleOfEachMissingDay) {
  for (const Case& c : kBirthdays) EXPECT_EQ(toHebrew(birthdayIn(c.original, c.year)), c.expected) << c.rule;
}

// 1 Tishri 5786 is 2025-09-23.
const std::int64_t k1Tishri5786 = 739517;

TEST(FamilyCalendar, OneHebrewYearFromTheFirstDayInDateOrder) {
  // spanEnd counts in the same days as fixed, so a span of one year from 1 Tishri 5786 ends at 1
  // Tishri 5787.
  EXPECT_EQ(spanEnd(k1Tishri5786, 1), fixed(5787, 7, 1));
  std::vector<Person> people = {
      {"a", "אברהם", "ז\"ל", "1.1.1900 - 15.3.1985"},  // died 22 Adar 5745
      {"b", "שרה", "", "תר\"ס"},                        // a year alone: unread
      {"c", "יצחק", "", "א' בתשרי תשפ\"ה"},              // born on 1 Tishri 5785
      {"d", "", "", ""},
  };
  // Person 3, with empty dates, gives no day and is not unread either, so only person 1 appears in
  // unread.
  FamilyCalendar found = familyCalendar(people, k1Tishri5786, 1);
  ASSERT_EQ(found.days.size(), 3u);
  EXPECT_EQ(found.days[0].person, 2u);  // first birthday, on the first day of the span
  EXPECT_EQ(found.days[0].day, k1Tishri5786);
  EXPECT_EQ(found.days[0].years, 1);
  EXPECT_EQ(found.days[1].person, 0u);  // 1 Shevat, his birthday
  EXPECT_EQ(found.days[1].occasion, Occasion::Birthday);
  EXPECT_EQ(found.days[2].occasion, Occasion::Yahrzeit);
  EXPECT_EQ(toHebrew(found.days[2].day), (HDate{5786, 12, 22}));
  // The yahrzeit count is the Hebrew years since the death: 5786 − 5745 = 41.
  EXPECT_EQ(found.days[2].years, 41);
  EXPECT_EQ(found.unread, std::vector<std::size_t>{1});

  // From the day after, the birthday on 1 Tishri is the one of the next year, at the span's end.
  FamilyCalendar later = familyCalendar(people, k1Tishri5786 + 1, 1);
  ASSERT_EQ(later.days.size(), 3u);
  EXPECT_EQ(later.days.back().day, fixed(5787, 7, 1));
  EXPECT_EQ(later.days.back().years, 2);
  // Three days a year over ten years: a's birthday and yahrzeit and c's birthday.
  EXPECT_EQ(familyCalendar(people, k1Tishri5786, 10).days.size(), 30u);
}

TEST(FamilyCalendar, NamesAndYearsAsTheListWritesThem) {
  EXPECT_EQ(nameWithHonor({"a", "אברהם", "ז\"ל", ""}), "אברהם ז\"ל");
  EXPECT_EQ(nameWithHonor({"a", "", "", ""}), "ללא שם");
  EXPECT_EQ(yearsText(1), "שנה");
  EXPECT_EQ(yearsText(2), "שנתיים");
  // Two years has its own word, unlike 41, which is written with the number.
  EXPECT_EQ(yearsText(41), "41 שנים");
}

}  // namespace
}  // namespace calendar
