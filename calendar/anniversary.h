#pragma once
// The day a death or a birth is remembered in a later Hebrew year, where the original day does
// not exist every year. The rules are those of the arithmetic calendar's standard reference
// (Reingold and Dershowitz), which most printed yahrzeit tables follow:
//
// Yahrzeit (the anniversary of a death):
//   - 30 Heshvan: when the first anniversary's year has a 30 Heshvan, the yahrzeit is 30 Heshvan,
//     and 1 Kislev in years whose Heshvan has 29 days; when it has none, the yahrzeit is the last
//     day of Heshvan every year (the 29th or the 30th).
//   - 30 Kislev: the same with Kislev and Tevet: 30 Kislev (1 Tevet in years whose Kislev is short)
//     when the first anniversary's year has a 30 Kislev, else the last day of Kislev every year.
//   - Adar of a common year: Adar in common years, Adar I in leap years. (Some families keep it in
//     Adar II, or in both; the list shows Adar I.)
//   - Adar I of a leap year: Adar I in leap years, Adar in common years; so the first yahrzeit after
//     a death in a leap year's Adar I, which always falls in a common year, is in Adar. 30 Adar I,
//     a day that a common year's Adar lacks, is kept on 30 Shevat in common years: the first day of
//     Rosh Hodesh Adar, as 30 Adar I is the first day of Rosh Hodesh Adar II.
//   - Adar II of a leap year: the year's last month, Adar II in leap years and Adar in common years.
// Hebrew birthday:
//   - Born in Adar of a common year or in Adar II: the year's last month (Adar, or Adar II).
//   - Born in Adar I: Adar I in leap years, Adar in common years.
//   - A 30th that the year lacks (Heshvan, Kislev, Adar I) moves on to the 1st of the next month:
//     Kislev, Tevet, Nisan.
#include <cstdint>

#include "calendar/hebrew_date.h"

namespace calendar {

// Fixed day number of the yahrzeit of `death` in Hebrew year `year`, which is after the death's.
std::int64_t yahrzeitIn(const HDate& death, std::int64_t year);

// Fixed day number of the Hebrew birthday of `birth` in Hebrew year `year`, after the birth's.
std::int64_t birthdayIn(const HDate& birth, std::int64_t year);

}  // namespace calendar
