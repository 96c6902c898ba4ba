/*
 * Turns each person's free dates text into the yahrzeits and Hebrew birthdays that fall in a span
 * of days. familyCalendar reads every text once, tries each Hebrew year the span touches for each
 * date read, keeps the days inside [from, end) and sorts them by day. The other functions word a
 * person, a count of years and an occasion for display.
 */
#include "calendar/family_calendar.h"

#include <algorithm>

#include "calendar/anniversary.h"
#include "calendar/dates_text.h"

namespace calendar {

std::int64_t spanEnd(std::int64_t from, int years) {
  HDate start = toHebrew(from);
  return birthdayIn(start, start.year + years);
}

FamilyCalendar familyCalendar(const std::vector<Person>& people, std::int64_t from, int years) {
  FamilyCalendar out;
  std::int64_t end = spanEnd(from, years);
  // end is the first day past the span, so end - 1 gives the span's last Hebrew year.
  std::int64_t firstYear = toHebrew(from).year, lastYear = toHebrew(end - 1).year;
  auto add = [&](std::size_t person, Occasion occasion, const HDate& date) {
    // Starting after the date's own year keeps years at least 1; e.g. from 1 Tishri 5786 with
    // years 2, end is 1 Tishri 5788 and years 5786 and 5787 are tried.
    for (std::int64_t year = std::max(firstYear, date.year + 1); year <= lastYear; ++year) {
      std::int64_t day = occasion == Occasion::Yahrzeit ? yahrzeitIn(date, year) : birthdayIn(date, year);
      if (day >= from && day < end)
        out.days.push_back({person, occasion, day, static_cast<int>(year - date.year)});
    }
  };
  for (std::size_t i = 0; i < people.size(); ++i) {
    LifeDates dates = readLifeDates(people[i].dates);
    if (dates.unread) out.unread.push_back(i);
    if (dates.death) add(i, Occasion::Yahrzeit, *dates.death);
    if (dates.birth) add(i, Occasion::Birthday, *dates.birth);
  }
  // The sort is stable, so on a shared day people keep their input order, and a person's yahrzeit
  // stays before their birthday.
  std::stable_sort(out.days.begin(), out.days.end(),
                   [](const Anniversary& a, const Anniversary& b) { return a.day < b.day; });
  return out;
}

std::string nameWithHonor(const Person& person) {
  std::string name = person.name.empty() ? "ללא שם" : person.name;
  return person.honor.empty() ? name : name + " " + person.honor;
}

std::string yearsText(int years) {
  if (years == 1) return "שנה";
  if (years == 2) return "שנתיים";
  return std::to_string(years) + " שנים";
}

std::string_view occasionName(Occasion occasion) {
  return occasion == Occasion::Yahrzeit ? "יארצייט" : "יום הולדת עברי";
}

}  // namespace calendar
