#pragma once
// GEDCOM dates to the dates text of a person, and back.
#include <optional>
#include <string>
#include <string_view>

namespace gedcom {

// A GEDCOM date value as the text people read on a card: Hebrew calendar dates as Hebrew date
// text ("ט\"ו בניסן תשפ\"ה", or month and year, or the year alone), civil dates as day.month.year
// ("15.3.1985", "3.1985", "1985"), "בערך " before an about, estimated or calculated date, "לפני "
// and "אחרי " for before and after, "בין A ל-B" for a range, "מ-A עד B", "מ-A" and "עד B" for a
// period, a date phrase in its brackets, after its date for an interpreted date ("1900 (...)").
// A Hebrew day the month does not have is still written as Hebrew text; a value that cannot be
// read, or a civil day the month does not have, is kept as written.
std::string datesTextOf(std::string_view gedcomDate);

// The dates text of a person from their birth and death: joined by " - "; a death alone follows
// "- ".
std::string joinDates(std::string_view birth, std::string_view death);

// The GEDCOM date for one side of a dates text written in one of the forms above, a date also as
// the date button writes it ("1950 · ג' בניסן תש\"י": the Hebrew date where it is the more exact
// of the two and falls within the civil one); nothing when it is written otherwise.
std::optional<std::string> gedcomDateOf(std::string_view text);

// Birth and death of a dates text, split at " - "; each side as gedcomDateOf reads it.
struct LifeDates {
  std::optional<std::string> birth, death;
};
LifeDates lifeDatesOf(std::string_view datesText);

}  // namespace gedcom
