#pragma once
// The birth and death that a person's free dates text states, read without guessing.
//
// Read are whole dates only, each as one of:
//   - a civil date d.m.yyyy, also with "/" or "-" between the numbers, or yyyy-mm-dd;
//   - a Hebrew date as the calendar writes it: day, month (with or without a joined "ב"), year with
//     or without its thousands ("תשפ\"ה" is 5785, as is "ה'תשפ\"ה"), the marks in ASCII, Hebrew
//     (geresh, gershayim), typographic form or left out;
//   - a civil date, " · " and a Hebrew date text, as the details panel's date button writes them: one
//     date. The Hebrew date written is the one kept (it may be the evening's, after sunset), unless
//     it is neither the civil day's nor the next day's: then the two contradict and nothing is read.
// A civil date alone counts by its civil day: whether a death came after sunset is not in the text.
// A text with " - " between two parts is birth, then death; "- X" is a death alone; a single part is
// a birth unless a leading word ("נפטר", "נפטרה"...) says otherwise. A year alone, a month without a
// day, "בערך ..." and anything else give no date. Plain "אדר" in a leap year is not read either,
// since it could be Adar I or Adar II.
#include <optional>
#include <string_view>

#include "calendar/hebrew_date.h"

namespace calendar {

struct LifeDates {
  std::optional<HDate> birth, death;
  bool unread = false;  // some part of a non-empty text gave no date
};

// One date in any of the forms above, with no leading word and no " - ".
std::optional<HDate> readDate(std::string_view text);

// The birth and death of a whole dates text.
LifeDates readLifeDates(std::string_view text);

}  // namespace calendar
