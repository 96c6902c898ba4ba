#pragma once
// The family's calendar: every yahrzeit and Hebrew birthday of a tree's people in a span of days.
#include <cstdint>
#include <string>
#include <vector>

#include "calendar/hebrew_date.h"

namespace calendar {

// One person as the page sends them: the id, the name and honour as written, the free dates text.
struct Person {
  std::string id, name, honor, dates;
};

enum class Occasion { Yahrzeit, Birthday };

struct Anniversary {
  std::size_t person;  // index into the people given
  Occasion occasion;
  std::int64_t day;    // fixed day number
  int years;           // since the death or the birth
};

struct FamilyCalendar {
  std::vector<Anniversary> days;    // by day; on one day in the order the people came
  std::vector<std::size_t> unread;  // people some part of whose dates text gave no date
};

// The first day after `years` Hebrew years counted from `from`: the span [from, end) holds each
// anniversary once a year. It is the day `from` has its birthday `years` years on.
std::int64_t spanEnd(std::int64_t from, int years);

// Every anniversary of the people's dates on the days [from, spanEnd(from, years)).
FamilyCalendar familyCalendar(const std::vector<Person>& people, std::int64_t from, int years);

// The name and honour as the cards show them: "ללא שם" for a person without a name.
std::string nameWithHonor(const Person& person);

// "שנה", "שנתיים", "3 שנים"...
std::string yearsText(int years);

// "יארצייט" or "יום הולדת עברי".
std::string_view occasionName(Occasion occasion);

}  // namespace calendar
