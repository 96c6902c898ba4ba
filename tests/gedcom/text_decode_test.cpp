/*
 * Tests the first step of a GEDCOM import. looksLikeGedcom decides from the header line whether
 * bytes are a GEDCOM file at all. decodeText turns bytes in any of several character sets into
 * UTF-8 text and can report how many places it replaced with U+FFFD. The utf16 helper builds
 * UTF-16 input in either byte order, so one expected UTF-8 text serves both orders. Every test is
 * table-driven and streams its case into the failure message, so a failing row names itself.
 */
#include "gedcom/text_decode.h"

#include <gtest/gtest.h>

#include <string>

#include "gedcom/graph.h"

namespace {

using gedcom::decodeText;
using gedcom::looksLikeGedcom;

// UTF-8 text as UTF-16 bytes, with or without the byte-order mark.
std::string utf16(const std::u16string& text, bool little, bool mark) {
  std::string out;
  // Writes one 16-bit unit as two bytes, low byte first when little is set; a character beyond the
  // Basic Multilingual Plane arrives as two surrogate units, because the input is a u16string.
  auto put = [&](char16_t unit) {
    char lo = static_cast<char>(unit & 0xFF), hi = static_cast<char>(unit >> 8);
    out += little ? lo : hi;
    out += little ? hi : lo;
  };
  // The mark is U+FEFF in the chosen order, so it becomes FF FE for little-endian and FE FF for
  // big-endian.
  if (mark) put(0xFEFF);
  for (char16_t unit : text) put(unit);
  return out;
}

// Accepted: leading blank lines, a UTF-8 mark, lower case, extra spaces and trailing words, and
// UTF-16 with a mark in either order or without one in little-endian. Refused: a longer tag, no
// space after the level, level 1, JSON, empty input and a file that opens with a record.
TEST(GedcomDecode, RecognisesTheHeaderLine) {
  struct Case {
    std::string bytes;
    bool gedcom;
  };
  const Case cases[] = {
      {"0 HEAD\r\n1 CHAR UTF-8\r\n", true},
      {"\xEF\xBB\xBF" "0 HEAD\n", true},
      {"  \n\t0 HEAD", true},
      {"0 head\r", true},
      {"0  HEAD 1\n", true},
      {utf16(u"0 HEAD\r\n", true, true), true},
      {utf16(u"0 HEAD\r\n", false, true), true},
      {utf16(u"0 HEAD\r\n", true, false), true},
      {"0 HEADER\n", false},
      {"0HEAD\n", false},
      {"1 HEAD\n", false},
      {"{\"people\":{}}", false},
      {"", false},
      {"0 @I1@ INDI\n", false},
  };
  for (const auto& c : cases) EXPECT_EQ(looksLikeGedcom(c.bytes), c.gedcom) << c.bytes;
}

TEST(GedcomDecode, ReadsEveryCharacterSet) {
  struct Case {
    std::string bytes;
    std::string text;
    const char* why;
  };
  // The header stops right after CHAR, so each case appends its own character-set name; the
  // decoded text keeps that line exactly as written.
  const std::string head = "0 HEAD\n1 CHAR ";
  // The CHAR line, a byte-order mark or the letters themselves choose the decoding: UTF-8 bytes
  // labelled ANSI still read as UTF-8, and a version 7 header with no CHAR line reads as UTF-8.
  const Case cases[] = {
      {head + "UTF-8\n0 @I1@ INDI\n1 NAME משה /כהן/\n", head + "UTF-8\n0 @I1@ INDI\n1 NAME משה /כהן/\n", "UTF-8"},
      {"\xEF\xBB\xBF" + head + "UTF-8\n1 NAME é\n", head + "UTF-8\n1 NAME é\n", "UTF-8 with its mark"},
      {utf16(u"0 HEAD\n1 CHAR UNICODE\n1 NAME שרה 𝄞\n", true, true), "0 HEAD\n1 CHAR UNICODE\n1 NAME שרה 𝄞\n", "UTF-16 LE"},
      {utf16(u"0 HEAD\n1 NAME שרה\n", false, true), "0 HEAD\n1 NAME שרה\n", "UTF-16 BE"},
      // ANSEL: the mark comes before its letter; é composed, a ring below with no composed k kept after it.
      {head + "ANSEL\n1 NAME Jos\xE2" "e \xF4k \xA5 \xE8" "a\xE3o\n",
       head + "ANSEL\n1 NAME José k\xCC\xA5 Æ äô\n", "ANSEL"},
      {head + "ANSEL\n1 NAME \xE3\xE2" "a\n", head + "ANSEL\n1 NAME \xE1\xBA\xA5\n", "two ANSEL marks on one letter"},
      // Windows-1255 Hebrew, declared only as ANSI.
      {head + "ANSI\n1 NAME \xEE\xF9\xE4 /\xEB\xE4\xEF/ \xE6\"\xEC\n", head + "ANSI\n1 NAME משה /כהן/ ז\"ל\n",
       "Hebrew ANSI"},
      {head + "WINDOWS-1255\n1 NAME \xF9\xF8\xE4 \xA4\n", head + "WINDOWS-1255\n1 NAME שרה ₪\n", "1255 by name"},
      {head + "ANSI\n1 NAME Ren\xE9 /M\xFCller/ \x80\n", head + "ANSI\n1 NAME René /Müller/ €\n", "Western ANSI"},
      {head + "ANSI\n1 NAME René\n", head + "ANSI\n1 NAME René\n", "UTF-8 labelled ANSI"},
      {"0 HEAD\n1 GEDC\n2 VERS 7.0\n1 NAME אב\n", "0 HEAD\n1 GEDC\n2 VERS 7.0\n1 NAME אב\n", "version 7: UTF-8 undeclared"},
  };
  for (const auto& c : cases) {
    auto text = decodeText(c.bytes);
    // ASSERT stops the case at once, because *text needs a value; the error text is printed to
    // show why decoding failed.
    ASSERT_TRUE(text) << c.why << ": " << text.error().text;
    EXPECT_EQ(*text, c.text) << c.why;
  }
}

// A stray byte or a file cut inside a letter costs that place only: it becomes U+FFFD and is
// counted. A file whose damaged places outnumber its good letters is refused, saying so.
TEST(GedcomDecode, DamagedPlacesAreMarkedAndCounted) {
  struct Case {
    std::string bytes;
    std::string text;
    std::size_t damaged;
    const char* why;
  };
  const std::string bad = "\xEF\xBF\xBD";  // U+FFFD
  // Each case fixes the count as well as the text, and decoding goes on after a damaged place, as
  // the A read after the lone surrogate shows.
  const Case cases[] = {
      {"0 HEAD\n1 CHAR UTF-8\n1 NAME משה \xFF כהן\n", "0 HEAD\n1 CHAR UTF-8\n1 NAME משה " + bad + " כהן\n", 1,
       "a stray byte in declared UTF-8"},
      {"0 HEAD\n1 CHAR ANSI\n1 NAME משה כהן ושרה\x80\n", "0 HEAD\n1 CHAR ANSI\n1 NAME משה כהן ושרה" + bad + "\n", 1,
       "UTF-8 by its letters, whatever it declares"},
      {"0 HEAD\n1 CHAR UTF-8\n1 NAME שר\xD7", "0 HEAD\n1 CHAR UTF-8\n1 NAME שר" + bad, 1, "cut inside a letter"},
      {"\xEF\xBB\xBF" "0 HEAD\n1 NAME \xFF\xFE\xFD\n", "0 HEAD\n1 NAME " + bad + bad + bad + "\n", 3,
       "marked UTF-8 with three stray bytes"},
      {"0 HEAD\n1 CHAR UNICODE\n1 NAME \xE0\xE1\n", "0 HEAD\n1 CHAR UNICODE\n1 NAME " + bad + bad + "\n", 2,
       "UTF-16 declared without a mark or zero bytes"},
      {utf16(u"0 HEAD\n", true, true) + "x", "0 HEAD\n" + bad, 1, "UTF-16 cut inside a character"},
      {utf16(u"0 HEAD\n1 NAME ", true, true) + std::string("\x00\xD8\x41\x00", 4), "0 HEAD\n1 NAME " + bad + "A", 1,
       "a lone surrogate"},
      {"0 HEAD\n1 CHAR ANSEL\n1 NAME \x81\x9F\xE2" "e\n", "0 HEAD\n1 CHAR ANSEL\n1 NAME " + bad + bad + "é\n", 2,
       "bytes ANSEL does not define"},
  };
  for (const auto& c : cases) {
    // Starting at 99 rather than zero proves that decodeText writes the count, so an untouched
    // zero cannot pass as a clean file.
    std::size_t damaged = 99;
    auto text = decodeText(c.bytes, &damaged);
    ASSERT_TRUE(text) << c.why << ": " << text.error().text;
    EXPECT_EQ(*text, c.text) << c.why;
    EXPECT_EQ(damaged, c.damaged) << c.why;
  }
  // Windows-1255 Hebrew declared as UTF-8: hardly a letter decodes.
  auto hebrew = decodeText("0 HEAD\n1 CHAR UTF-8\n1 NAME \xEE\xF9\xE4 \xEB\xE4\xEF \xE5\xF9\xF8\xE4 \xEC\xE5\xE9\n");
  // Unlike the single stray byte above, here most letters fail as UTF-8, so the whole decode
  // returns an error instead of a text.
  ASSERT_FALSE(hebrew);
  EXPECT_EQ(hebrew.error().text, "לא הצלחנו לקרוא את הקובץ: רוב האותיות שבו פגומות, או שהוא כתוב בקידוד אחר מזה שהוא מציין");
  // readGedcom refuses input that fails the header check with a message of its own, separate from
  // the decoding error.
  auto notGedcom = gedcom::readGedcom("{\"people\":{}}");
  ASSERT_FALSE(notGedcom);
  EXPECT_EQ(notGedcom.error().text, "הקובץ אינו קובץ GEDCOM");
}

}  // namespace
