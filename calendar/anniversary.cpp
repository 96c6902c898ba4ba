#include "calendar/anniversary.h"

namespace calendar {
namespace {

constexpr int kHeshvan = 8, kKislev = 9, kTevet = 10, kShevat = 11, kAdar = 12, kAdarII = 13;

// The day `day` days into `month` of `year`, counted on: a 30th that the month lacks is the 1st of
// the next month.
std::int64_t dayInMonth(std::int64_t year, int month, int day) { return fixed(year, month, 1) + day - 1; }

}  // namespace

std::int64_t yahrzeitIn(const HDate& death, std::int64_t year) {
  int month = death.month, day = death.day;
  // A 30 Heshvan or 30 Kislev follows the first anniversary: when that first year had no 30th, the
  // month's last day every year (the day before the 1st of the next month).
  if (month == kHeshvan && day == 30 && !longHeshvan(death.year + 1)) return fixed(year, kKislev, 1) - 1;
  if (month == kKislev && day == 30 && shortKislev(death.year + 1)) return fixed(year, kTevet, 1) - 1;
  if (month == kAdarII) {
    month = lastMonth(year);
  } else if (month == kAdar && day == 30 && !isLeap(year)) {
    month = kShevat;  // 30 Adar I: Rosh Hodesh, kept on 30 Shevat when there is one Adar
  }
  // Adar of a common year and Adar I stay month 12: Adar I in a leap year, Adar in a common one.
  return dayInMonth(year, month, day);
}

std::int64_t birthdayIn(const HDate& birth, std::int64_t year) {
  int month = birth.month;
  if ((month == kAdar && !isLeap(birth.year)) || month == kAdarII) month = lastMonth(year);
  // A 30th the year lacks runs on to the 1st of the next month; after a common year's 29-day Adar
  // comes Nisan, so 30 Adar I is then 1 Nisan.
  return dayInMonth(year, month, birth.day);
}

}  // namespace calendar
