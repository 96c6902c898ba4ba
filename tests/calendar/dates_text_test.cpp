#include "calendar/dates_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

namespace calendar {

void PrintTo(const HDate& date, std::ostream* out);  // in hebrew_date_test.cpp

namespace {

using Date = std::optional<HDate>;
const Date kNone = std::nullopt;

// Known days: 1985-03-15 is 22 Adar 5745; 2024-02-24 is 15 Adar I and 2024-03-24 is 14 Adar II of
// 5784 (a leap year); 2024-10-03 is 1 Tishri 5785 and 2025-04-13 is 15 Nisan 5785.
const HDate k22Adar5745{5745, 12, 22};
const HDate k15AdarI5784{5784, 12, 15};
const HDate k14AdarII5784{5784, 13, 14};
const HDate k1Tishri5785{5785, 7, 1};
const HDate k15Nisan5785{5785, 1, 15};

struct Case {
  const char* text;
  Date birth, death;
  bool unread;
};

const Case kCases[] = {
    // Civil dates, in every way they are written.
    {"15.3.1985", k22Adar5745, kNone, false},
    {"15/3/1985", k22Adar5745, kNone, false},
    {"15-3-1985", k22Adar5745, kNone, false},
    {"15.03.1985", k22Adar5745, kNone, false},
    {"1985-03-15", k22Adar5745, kNone, false},
    {"1985-3-15", k22Adar5745, kNone, false},
    {"\u200F15.3.1985\u00A0", k22Adar5745, kNone, false},  // a pasted direction mark and a hard space
    // Hebrew dates: with or without the joined bet, thousands and marks of every kind.
    {"כ\"ב באדר תשמ\"ה", k22Adar5745, kNone, false},
    {"כ״ב באדר תשמ״ה", k22Adar5745, kNone, false},
    {"כ”ב באדר תשמ”ה", k22Adar5745, kNone, false},
    {"כב אדר תשמה", k22Adar5745, kNone, false},
    {"כ\"ב באדר ה'תשמ\"ה", k22Adar5745, kNone, false},
    {"כ\"ב באדר ה׳ תשמ״ה", k22Adar5745, kNone, false},
    {"כ\"ב באדר התשמ\"ה", k22Adar5745, kNone, false},
    {"22 באדר 5745", k22Adar5745, kNone, false},
    {"ט\"ו באדר א' תשפ\"ד", k15AdarI5784, kNone, false},
    {"ט\"ו באדר ראשון תשפ\"ד", k15AdarI5784, kNone, false},
    {"י\"ד באדר ב' תשפ\"ד", k14AdarII5784, kNone, false},
    {"י\"ד באדר ב׳ ה׳תשפ״ד", k14AdarII5784, kNone, false},
    {"י\"ד באדר שני תשפ\"ד", k14AdarII5784, kNone, false},
    {"א' בתשרי תשפ\"ה", k1Tishri5785, kNone, false},
    {"ט\"ו בניסן תשפ\"ה", k15Nisan5785, kNone, false},
    {"ט\"ו בניסן תש\"ף", HDate{5780, 1, 15}, kNone, false},  // a final letter in the year
    {"ל' בחשוון תשפ\"ה", HDate{5785, 8, 30}, kNone, false},   // 5785 has a 30 Heshvan
    {"ל' במרחשון תשפ\"ה", HDate{5785, 8, 30}, kNone, false},
    {"ט' במנחם אב תשפ\"ה", HDate{5785, 5, 9}, kNone, false},
    // A civil date with its Hebrew date, as the date button writes them: the Hebrew one counts,
    // also when it is the evening's, after sunset.
    {"15.3.1985 · כ\"ב באדר תשמ\"ה", k22Adar5745, kNone, false},
    {"14.3.1985 · כ\"ב באדר תשמ\"ה", k22Adar5745, kNone, false},
    {"כ\"ב באדר תשמ\"ה · 15.3.1985", k22Adar5745, kNone, false},
    // Birth and death.
    {"3.10.2024 - 13.4.2025", k1Tishri5785, k15Nisan5785, false},
    {"3.10.2024 – 13.4.2025", k1Tishri5785, k15Nisan5785, false},
    {"א' בתשרי תשפ\"ה - ט\"ו בניסן תשפ\"ה", k1Tishri5785, k15Nisan5785, false},
    {"15.3.1985 · כ\"ב באדר תשמ\"ה - 24.3.2024", k22Adar5745, k14AdarII5784, false},
    {"- 24.3.2024", kNone, k14AdarII5784, false},
    {"24.2.2024 -", k15AdarI5784, kNone, false},
    {"נפטר ב-24.3.2024", kNone, k14AdarII5784, false},
    {"נפטרה: י\"ד באדר ב' תשפ\"ד", kNone, k14AdarII5784, false},
    {"נולדה בכ\"ב באדר תשמ\"ה", k22Adar5745, kNone, false},
    {"נולד 15.3.1985 - נפטר 24.3.2024", k22Adar5745, k14AdarII5784, false},
    {"1920 - 24.3.2024", kNone, k14AdarII5784, true},  // a year alone is no date
    // Texts that give no date.
    {"", kNone, kNone, false},
    {"   ", kNone, kNone, false},
    {"1985", kNone, kNone, true},
    {"תשמ\"ה", kNone, kNone, true},
    {"אדר תשמ\"ה", kNone, kNone, true},                  // a month without a day
    {"תר\"ס - תשמ\"ה", kNone, kNone, true},
    {"בערך 15.3.1985", kNone, kNone, true},
    {"15.3.85", kNone, kNone, true},                     // a year of two digits
    {"31.4.1985", kNone, kNone, true},                   // April has 30 days
    {"29.2.1900", kNone, kNone, true},
    {"15.3/1985", kNone, kNone, true},
    {"1985.3.15", kNone, kNone, true},
    {"ט\"ו באדר תשפ\"ד", kNone, kNone, true},            // plain Adar in a leap year: I or II?
    {"ט\"ו באדר ב' תשפ\"ה", kNone, kNone, true},         // Adar II in a common year
    {"ל' בחשוון תשפ\"ד", kNone, kNone, true},            // 5784's Heshvan has 29 days
    {"יה באדר תשמ\"ה", kNone, kNone, true},              // not a numeral
    {"ל\"ב באדר תשמ\"ה", kNone, kNone, true},
    {"כ\"ב בתמוז ב' תשמ\"ה", kNone, kNone, true},        // year 2745, before the civil era
    {"10.3.1985 · כ\"ב באדר תשמ\"ה", kNone, kNone, true},  // the two dates contradict
    {"15.3.1985 (ירושלים)", kNone, kNone, true},
    {"נפטר 15.3.1985 - 1.1.1990", kNone, HDate{5750, 10, 4}, true},  // a death's word on the birth's side
    {"1.1.1900 - 2.2.1950 - 3.3.1960", kNone, kNone, true},
};

TEST(DatesText, ReadsWhatIsWrittenAndNothingElse) {
  for (const Case& c : kCases) {
    LifeDates read = readLifeDates(c.text);
    EXPECT_EQ(read.birth, c.birth) << c.text;
    EXPECT_EQ(read.death, c.death) << c.text;
    EXPECT_EQ(read.unread, c.unread) << c.text;
  }
}

}  // namespace
}  // namespace calendar
