/*
 * Tests the GEDCOM date texts that cards show. `datesTextOf` turns a GEDCOM date into display
 * text, with Hebrew words for qualifiers, civil dates as day.month.year, and Hebrew-calendar dates
 * in Hebrew numerals. `lifeDatesOf` reads a card's shown text back into birth and death dates.
 * `gedcomDateOf` turns shown text back into one GEDCOM date. The last test chains the two
 * directions to check that they agree.
 */
#include "gedcom/dates.h"

#include <gtest/gtest.h>

namespace {

TEST(GedcomDates, ReadAsTheCardsWriteThem) {
  struct Case {
    const char* gedcom;
    const char* text;
  };
  // A `BET` with no `AND` is shown as an after-date, and Hebrew day 31 is still written out while
  // day 32 falls back to the file's own text.
  const Case cases[] = {
      {"15 MAR 1985", "15.3.1985"},
      {"MAR 1985", "3.1985"},
      {"1985", "1985"},
      {"abt 1900", "בערך 1900"},
      {"EST 1900", "בערך 1900"},
      {"CAL 2 JAN 1900", "בערך 2.1.1900"},
      {"BEF 1900", "לפני 1900"},
      {"AFT 1900", "אחרי 1900"},
      {"BET 1900 AND 1905", "בין 1900 ל-1905"},
      {"FROM 1900 TO 1905", "מ-1900 עד 1905"},
      {"FROM 1900", "מ-1900"},
      {"TO 1905", "עד 1905"},
      {"BET 1900", "אחרי 1900"},
      {"@#DHEBREW@ 15 NSN 5785", "ט\"ו בניסן תשפ\"ה"},
      {"HEBREW 22 ADR 5745", "כ\"ב באדר תשמ\"ה"},
      {"@#DHEBREW@ 15 ADR 5784", "ט\"ו באדר א' תשפ\"ד"},
      {"@#DHEBREW@ 14 ADS 5784", "י\"ד באדר ב' תשפ\"ד"},
      {"@#DHEBREW@ TSH 5785", "תשרי תשפ\"ה"},
      {"@#DHEBREW@ 5660", "תר\"ס"},
      {"ABT @#DHEBREW@ 5660", "בערך תר\"ס"},
      {"@#DJULIAN@ 1 JAN 1700", "1.1.1700"},
      {"1699/00", "1699"},
      {"INT 1900 (about the war)", "1900 (about the war)"},
      {"(in the old country)", "(in the old country)"},
      {"INT sometime (about the war)", "INT sometime (about the war)"},
      {"@#DHEBREW@ 31 NSN 5785", "ל\"א בניסן תשפ\"ה"},
      {"@#DHEBREW@ 32 NSN 5785", "@#DHEBREW@ 32 NSN 5785"},
      {"@#DHEBREW@ 30 TVT 5785", "ל' בטבת תשפ\"ה"},  // Tevet has 29 days: shown as the file says it
      {"31 FEB 1900", "31 FEB 1900"},                  // no such day: the file's text, not a date
      {"29 FEB 1900", "29 FEB 1900"},
      {"29 FEB 1904", "29.2.1904"},
      {"sometime  in spring", "sometime in spring"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(gedcom::datesTextOf(c.gedcom), c.text) << c.gedcom;
  // With no death date only the birth stays, but with no birth the leading dash stays, so the text
  // still reads back as a death date, as in "- 3.1980" below.
  EXPECT_EQ(gedcom::joinDates("1900", "1980"), "1900 - 1980");
  EXPECT_EQ(gedcom::joinDates("1900", ""), "1900");
  EXPECT_EQ(gedcom::joinDates("", "1980"), "- 1980");
}

TEST(GedcomDates, DatesTextBackToBirthAndDeath) {
  struct Case {
    const char* text;
    const char* birth;  // "" for none
    const char* death;
  };
  // Text that cannot be read whole gives neither date rather than half of one: an impossible day,
  // a lone "בין", nested parentheses, a zero-padded day, or plain words.
  const Case cases[] = {
      {"15.3.1985", "15 MAR 1985", ""},
      {"1900 - 1980", "1900", "1980"},
      {"- 3.1980", "", "MAR 1980"},
      {"בערך 1900 - 1980", "ABT 1900", "1980"},
      {"תר\"ס - תשמ\"ה", "@#DHEBREW@ 5660", "@#DHEBREW@ 5745"},
      {"ט\"ו בניסן תשפ\"ה", "@#DHEBREW@ 15 NSN 5785", ""},
      {"ט\"ו באדר א' תשפ\"ד", "@#DHEBREW@ 15 ADR 5784", ""},
      {"י\"ד באדר ב' תשפ\"ד - אייר תשפ\"ה", "@#DHEBREW@ 14 ADS 5784", "@#DHEBREW@ IYR 5785"},
      {"30.2.1900", "", ""},
      // The date button's form: the Hebrew date where the civil date is only a year or month and
      // the Hebrew date falls within it, else the civil date.
      {"1950 · ג' בניסן תש\"י", "@#DHEBREW@ 3 NSN 5710", ""},
      {"3.1950 · ג' בניסן תש\"י", "@#DHEBREW@ 3 NSN 5710", ""},
      {"21.3.1950 · ג' בניסן תש\"י", "21 MAR 1950", ""},
      {"1951 · ג' בניסן תש\"י", "1951", ""},
      {"1985 · כ\"ב באדר תשמ\"ה", "@#DHEBREW@ 22 ADR 5745", ""},
      {"ג' בניסן תש\"י", "@#DHEBREW@ 3 NSN 5710", ""},
      {"1950 · ג' בניסן תש\"י - 1990 · א' בתשרי תשנ\"א", "@#DHEBREW@ 3 NSN 5710", "@#DHEBREW@ 1 TSH 5751"},
      {"1900 - 1980 · י\"ב בטבת תשמ\"א", "1900", "@#DHEBREW@ 12 TVT 5741"},
      {"לפני 1900 - אחרי 3.1950", "BEF 1900", "AFT MAR 1950"},
      {"בין 1900 ל-1905", "BET 1900 AND 1905", ""},
      {"מ-1900 עד 1905", "FROM 1900 TO 1905", ""},
      {"1900 (about the war)", "INT 1900 (about the war)", ""},
      {"(in the old country) - (at sea)", "(in the old country)", "(at sea)"},
      {"בין 1900", "", ""},
      {"(a (b) c)", "", ""},
      {"רב בעיר", "", ""},
      {"05.03.1985", "", ""},
  };
  for (const auto& c : cases) {
    // Each side is empty when not read, so `value_or("")` lets "" in the table mean no date.
    auto life = gedcom::lifeDatesOf(c.text);
    EXPECT_EQ(life.birth.value_or(""), c.birth) << c.text;
    EXPECT_EQ(life.death.value_or(""), c.death) << c.text;
  }
}

// Every form a date of another program can take that the cards can show goes back out as it came.
TEST(GedcomDates, EveryFormGoesBackOutAsItCame) {
  const char* dates[] = {
      "15 MAR 1985", "MAR 1985", "1985", "ABT 1900", "BEF 1900", "AFT 2 JAN 1900", "BET 1900 AND 1905",
      "FROM 1900 TO 1905", "FROM MAR 1900", "TO 1905", "INT 1900 (about the war)", "(in the old country)",
      "@#DHEBREW@ 15 NSN 5785", "@#DHEBREW@ TSH 5785", "@#DHEBREW@ 5660", "ABT @#DHEBREW@ 5660",
      "BET @#DHEBREW@ 5660 AND @#DHEBREW@ 12 ADS 5784", "29 FEB 1904",
  };
  // Each form goes out as text, and both checks must hold: the text reads back to the same GEDCOM
  // date, and that date's text is the same text again.
  for (const char* date : dates) {
    std::string text = gedcom::datesTextOf(date);
    EXPECT_EQ(gedcom::gedcomDateOf(text).value_or("(none)"), date) << text;
    // A failed read becomes "", whose text is "", so this check fails too instead of passing on a
    // missing value.
    EXPECT_EQ(gedcom::datesTextOf(gedcom::gedcomDateOf(text).value_or("")), text) << date;
  }
}

}  // namespace
