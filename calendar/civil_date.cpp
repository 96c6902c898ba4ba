#include "calendar/civil_date.h"

namespace calendar {
namespace {

// The value of `count` decimal digits at `at`, or -1 when any of them is not a digit.
int digitsAt(std::string_view text, std::size_t at, std::size_t count) {
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

bool isCivilLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int daysInCivilMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  if (month == 2 && isCivilLeap(year)) return 29;
  return kDays[month - 1];
}

std::optional<CivilDate> parseCivilDate(std::string_view text) {
  // Fixed widths on purpose: "1985-3-15" is refused rather than guessed at.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  int year = digitsAt(text, 0, 4), month = digitsAt(text, 5, 2), day = digitsAt(text, 8, 2);
  if (year < 0 || month < 1 || month > 12 || day < 1 || day > daysInCivilMonth(year, month))
    return std::nullopt;
  return CivilDate{year, month, day};
}

}  // namespace calendar
