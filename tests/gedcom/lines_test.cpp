#include "gedcom/lines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using gedcom::splitLines;

// Each line as "level tag [xref] =value", nested lines indented by their depth in the result.
std::string shape(const gedcom::Lines& l, std::size_t from, std::size_t to, int depth) {
  std::string out;
  for (std::size_t i = from; i < to; i = l.lines[i].end) {
    const auto& line = l.lines[i];
    out += std::string(depth * 2, ' ') + std::string(line.tag) + (line.xref.empty() ? "" : " " + std::string(line.xref)) +
           "=" + std::string(line.value) + "\n";
    out += shape(l, i + 1, line.end, depth + 1);
  }
  return out;
}

TEST(GedcomLines, LineEndsWhiteSpaceAndContinuations) {
  const std::string text =
      "0 HEAD\r\n  1 CHAR UTF-8\r0 @I1@ INDI\n1 NAME a@@b /c/\n1 NOTE first\r\n2 CONC  half\r\n2 CONT second\n"
      "2 CONT\n2 CONC @@x\n1 _UNKNOWN\n2 _DEEP value\n0 @F1@ FAM\n\n  \nnot a line\n1 CHIL @I1@\n0 TRLR";
  auto lines = splitLines(text);
  EXPECT_EQ(shape(lines, 0, lines.lines.size(), 0),
            "HEAD=\n  CHAR=UTF-8\nINDI I1=\n  NAME=a@b /c/\n  NOTE=first half\nsecond\n@x\n  _UNKNOWN=\n    _DEEP=value\n"
            "FAM F1=\n  CHIL=@I1@\nTRLR=\n");
}

TEST(GedcomLines, DamagedLevelsStillNest) {
  // A jump of two levels nests one deeper; a line back at level 1 closes both.
  auto lines = splitLines("0 @I1@ INDI\n2 DATE 1900\n3 TIME x\n1 NAME a\n0 TRLR\n");
  EXPECT_EQ(shape(lines, 0, lines.lines.size(), 0), "INDI I1=\n  DATE=1900\n    TIME=x\n  NAME=a\nTRLR=\n");
  EXPECT_EQ(gedcom::pointerIn("@I1@"), "I1");
  EXPECT_EQ(gedcom::pointerIn("@#DHEBREW@"), "");
  EXPECT_EQ(gedcom::pointerIn("I1"), "");
}

// "@@" is read as "@" once, however the value goes on; a pointer is told from the value as
// written, so text that reads "@word@" stays text; blanks around a pointer are padding.
TEST(GedcomLines, EscapedAtSignsAndPointers) {
  struct Case {
    const char* line;  // a NOTE line and what follows it
    const char* value;
    const char* pointer;
  };
  const Case cases[] = {
      {"1 NOTE a@@@@b\n2 CONC c", "a@@bc", ""},
      {"1 NOTE a@@b\n2 CONT @@c", "a@b\n@c", ""},
      {"1 NOTE @@word@@", "@word@", ""},
      {"1 NOTE @@N1@@\n2 CONC x", "@N1@x", ""},
      {"1 NOTE @N1@", "@N1@", "N1"},
      {"1 NOTE  @N1@ ", " @N1@ ", "N1"},
      {"1 NOTE @N1@\n2 CONC x", "@N1@x", ""},
  };
  for (const auto& c : cases) {
    std::string text = std::string("0 @I1@ INDI\n") + c.line + "\n0 TRLR\n";  // the lines point into it
    auto lines = splitLines(text);
    ASSERT_EQ(lines.lines.size(), 3u) << c.line;
    EXPECT_EQ(lines.lines[1].value, c.value) << c.line;
    EXPECT_EQ(lines.lines[1].pointer, c.pointer) << c.line;
  }
  EXPECT_EQ(gedcom::pointerIn("\t@I1@  "), "I1");
}

// A large file is read one record at a time: the records, and each record's text split again on
// its own, give the lines the whole file gives, however damaged its levels are.
TEST(GedcomLines, RecordByRecordAsAWhole) {
  const std::string text =
      "2 STRAY deep\n1 STRAY less\n0 HEAD\r\n1 CHAR UTF-8\r0 @I1@ INDI\n1 NOTE a@@b\n2 CONC c\n2 CONT d\n"
      "not a line\n3 DEEP x\n0 @N1@ NOTE n\n1 CONC m\n0 CONT top\n  0 TRLR";
  auto whole = splitLines(text);
  gedcom::RecordSplitter records(text);
  gedcom::Lines oneByOne;
  std::string again;
  while (records.next(oneByOne)) {
    auto alone = splitLines(records.recordText());
    again += shape(alone, 0, alone.lines.size(), 0);
  }
  EXPECT_EQ(shape(oneByOne, 0, oneByOne.lines.size(), 0), shape(whole, 0, whole.lines.size(), 0));
  EXPECT_EQ(again, shape(whole, 0, whole.lines.size(), 0));
  EXPECT_EQ(shape(whole, 0, whole.lines.size(), 0),
            "STRAY=deep\nSTRAY=less\nHEAD=\n  CHAR=UTF-8\nINDI I1=\n  NOTE=a@bc\nd\n    DEEP=x\nNOTE N1=nm\nCONT=top\n"
            "TRLR=\n");
}

}  // namespace
