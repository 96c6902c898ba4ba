#pragma once
// The arithmetic Hebrew calendar: civil dates to Hebrew dates through fixed day numbers.
//
// A fixed day number counts days from 1 January of year 1 of the proleptic Gregorian calendar
// (day 1; 1 January 1970 is day 719163). Months are numbered from Nisan (1); the year begins with
// Tishri (7) and runs 7 to 12 (13 in a leap year), then 1 to 6. Everything is in signed 64-bit
// integers; for every civil year 0 to 9999 the operands of each division are positive, so the
// truncating divisions of C++ round down as the calendar's formulas require.
#include <cstdint>

#include "calendar/civil_date.h"

namespace calendar {

struct HDate {
  std::int64_t year;
  int month;  // 1 (Nisan) to 13 (Adar II)
  int day;    // 1 to 30
  friend bool operator==(const HDate&, const HDate&) = default;
};

// Fixed day number of 1 Tishri of the year 1 (the calendar's epoch).
constexpr std::int64_t kHebrewEpoch = -1373427;

// Fixed day number of a civil date (a point in time counts by the date it reads in its own time zone).
std::int64_t rataDie(CivilDate date);
// The civil date of a fixed day number: the way back.
CivilDate civilOf(std::int64_t n);
// 0 for Sunday to 6 for the Sabbath (day 1, 1 January of year 1, was a Monday).
int weekdayOf(std::int64_t n);

// Days from the epoch to the molad-based start of year `y`, moved by the weekday rule.
std::int64_t elapsedDays(std::int64_t y);
// 0, 1 or 2 extra days at the start of year `y`, keeping every year to a permitted length.
int yearDelay(std::int64_t y);
// Fixed day number of 1 Tishri of year `y`.
std::int64_t newYear(std::int64_t y);
// 353, 354, 355, 383, 384 or 385.
int daysInYear(std::int64_t y);

bool isLeap(std::int64_t y);
// 13 in a leap year, else 12.
int lastMonth(std::int64_t y);
// Years of 355 or 385 days, where Heshvan has 30 days.
bool longHeshvan(std::int64_t y);
// Years of 353 or 383 days, where Kislev has 29 days.
bool shortKislev(std::int64_t y);
// 29 or 30.
int daysInMonth(int month, std::int64_t y);

// Fixed day number of a Hebrew date.
std::int64_t fixed(std::int64_t y, int month, int day);
// The Hebrew date of a fixed day number.
HDate toHebrew(std::int64_t n);
// The Hebrew date of a civil date; it follows the civil date and does not change at nightfall.
HDate hebrewOf(CivilDate date);

}  // namespace calendar
