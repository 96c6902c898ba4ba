#pragma once
// Hebrew numerals and the Hebrew date text, e.g. "כ\"ב באדר תשמ\"ה".
//
// Numerals use the plain letters (never the final forms) and the ASCII marks: a one-letter numeral
// ends in "'", a longer one has "\"" before its last letter.
#include <cstdint>
#include <string>
#include <string_view>

#include "calendar/hebrew_date.h"

namespace calendar {

// The Hebrew numeral of `n` without its thousands (5785 is "תשפ\"ה", 15 is "ט\"ו").
// A positive multiple of 1000, which has nothing left below the thousands, is written by its
// thousands instead (5000 is "ה'"), so a year is never written as nothing. 0 and below: "".
std::string gematria(std::int64_t n);

// The month's name; month 12 is "אדר א'" in a leap year. "" for a month outside 1 to 13.
std::string_view monthName(int month, bool leapYear);

// The day's numeral, " ב" joined to the month name, a space, the year's numeral.
std::string dateText(const HDate& date);

}  // namespace calendar

// Today's Hebrew date by the computer's local clock.
std::string todayHebrew();
