#pragma once
// Civil dates of the proleptic Gregorian calendar, as the user types them and as the clock gives them.
#include <optional>
#include <string_view>

namespace calendar {

struct CivilDate {
  int year, month, day;
  friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

bool isCivilLeap(int year);
// 28 to 31; 0 for a month outside 1 to 12.
int daysInCivilMonth(int year, int month);

// Reads exactly "YYYY-MM-DD" (years 0000 to 9999) naming a day that exists; nothing else.
std::optional<CivilDate> parseCivilDate(std::string_view text);

}  // namespace calendar
