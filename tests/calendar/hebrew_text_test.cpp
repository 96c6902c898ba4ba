#include "calendar/hebrew_text.h"

#include <gtest/gtest.h>

#include <ctime>
#include <map>
#include <string>

#include "calendar/civil_date.h"

namespace calendar {
namespace {

TEST(HebrewText, Numerals) {
  struct Case {
    std::int64_t n;
    const char* numeral;
  };
  const Case kNumerals[] = {
      {1, "א'"},          {11, "י\"א"},      {15, "ט\"ו"},       {16, "ט\"ז"},
      {20, "כ'"},          {30, "ל'"},         {5400, "ת'"},        {5700, "ת\"ש"},
      {5745, "תשמ\"ה"},   {5780, "תש\"פ"},   {5785, "תשפ\"ה"},   {5800, "ת\"ת"},
      {5999, "תתקצ\"ט"},  {5515, "תקט\"ו"},  {5516, "תקט\"ז"},   {115, "קט\"ו"},
      {13760, "תש\"ס"},  // the last year reached
  };
  for (const auto& c : kNumerals) EXPECT_EQ(gematria(c.n), c.numeral) << c.n;
}

// A year with nothing below its thousands is named by its thousands rather than left blank.
TEST(HebrewText, WholeThousandsAreWrittenByTheirThousands) {
  EXPECT_EQ(gematria(4000), "ד'");
  EXPECT_EQ(gematria(5000), "ה'");
  EXPECT_EQ(gematria(10000), "י'");
  EXPECT_EQ(gematria(13000), "י\"ג");
  EXPECT_EQ(gematria(0), "");
  EXPECT_EQ(gematria(-5), "");
}

// Reads a numeral back: its letters' values added up, with the marks checked on the way.
int valueOf(const std::string& numeral) {
  static const std::map<std::string, int> kValues = {
      {"א", 1},  {"ב", 2},  {"ג", 3},  {"ד", 4},  {"ה", 5},   {"ו", 6},   {"ז", 7},
      {"ח", 8},  {"ט", 9},  {"י", 10}, {"כ", 20}, {"ל", 30},  {"מ", 40},  {"נ", 50},
      {"ס", 60}, {"ע", 70}, {"פ", 80}, {"צ", 90}, {"ק", 100}, {"ר", 200}, {"ש", 300},
      {"ת", 400}};
  int value = 0, letters = 0, marks = 0;
  std::size_t markAfter = 0;
  for (std::size_t at = 0; at < numeral.size();) {
    char c = numeral[at];
    if (c == '\'' || c == '"') {
      if (c == '"') markAfter = letters;
      ++marks;
      ++at;
      continue;
    }
    auto letter = kValues.find(numeral.substr(at, 2));  // no final forms: any other letter fails here
    if (letter == kValues.end()) return -1;
    value += letter->second;
    ++letters;
    at += 2;
  }
  if (marks != 1) return -1;
  if (letters == 1 && numeral.back() != '\'') return -1;
  if (letters > 1 && markAfter != static_cast<std::size_t>(letters - 1)) return -1;
  return value;
}

// Every numeral from 1 to 999 (and so every day and every year below its thousands) adds up
// to its number, uses only the plain letters and carries its mark in the right place.
TEST(HebrewText, EveryNumeralReadsBackToItsNumber) {
  for (int n = 1; n <= 999; ++n) {
    ASSERT_EQ(valueOf(gematria(n)), n) << gematria(n);
    ASSERT_EQ(gematria(5000 + n), gematria(n)) << n;
  }
}

TEST(HebrewText, MonthNames) {
  EXPECT_EQ(monthName(1, false), "ניסן");
  EXPECT_EQ(monthName(7, true), "תשרי");
  EXPECT_EQ(monthName(8, false), "חשוון");
  EXPECT_EQ(monthName(12, false), "אדר");
  EXPECT_EQ(monthName(12, true), "אדר א'");
  EXPECT_EQ(monthName(13, true), "אדר ב'");
  EXPECT_EQ(monthName(0, false), "");
  EXPECT_EQ(monthName(14, true), "");
}

std::string textOfCivil(CivilDate date) { return dateText(hebrewOf(date)); }

TEST(HebrewText, DateTexts) {
  struct Case {
    CivilDate civil;
    const char* text;
  };
  const Case kDates[] = {
      {{2024, 10, 3}, "א' בתשרי תשפ\"ה"},
      {{2025, 4, 13}, "ט\"ו בניסן תשפ\"ה"},
      {{2024, 2, 24}, "ט\"ו באדר א' תשפ\"ד"},
      {{2024, 3, 24}, "י\"ד באדר ב' תשפ\"ד"},
      {{1985, 3, 15}, "כ\"ב באדר תשמ\"ה"},
      {{2025, 9, 22}, "כ\"ט באלול תשפ\"ה"},
      {{9999, 12, 31}, "כ\"ח בחשוון תש\"ס"},
  };
  for (const auto& c : kDates) EXPECT_EQ(textOfCivil(c.civil), c.text) << c.text;
}

// The civil dates of Hebrew year 5000 (and 6000) are written with the year's thousands.
TEST(HebrewText, DatesInWholeThousandYearsNameTheYear) {
  EXPECT_EQ(hebrewOf({1239, 9, 7}).year, 4999);
  EXPECT_EQ(textOfCivil({1239, 9, 8}), "א' בתשרי ה'");
  EXPECT_EQ(textOfCivil({1240, 9, 24}), "כ\"ט באלול ה'");
  EXPECT_EQ(hebrewOf({1240, 9, 25}).year, 5001);
  EXPECT_EQ(textOfCivil({2239, 9, 30}), "א' בתשרי ו'");
  EXPECT_EQ(textOfCivil({2240, 9, 16}), "כ\"ט באלול ו'");
}

CivilDate localDateNow() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

TEST(HebrewText, TodayFollowsTheLocalCivilDate) {
  // Read the clock on both sides, so a run across midnight still matches one of them.
  std::string before = textOfCivil(localDateNow());
  std::string today = todayHebrew();
  std::string after = textOfCivil(localDateNow());
  EXPECT_TRUE(today == before || today == after) << today;
}

}  // namespace
}  // namespace calendar
