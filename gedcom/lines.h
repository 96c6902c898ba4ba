#pragma once
// GEDCOM text as a flat list of lines, each knowing where its sub-records end.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace gedcom {

struct Line {
  int level = 0;            // as written
  std::string_view xref;   // "@I1@" written as "I1"; "" when the line has none
  std::string_view tag;    // as written, e.g. "INDI", "_UID"
  std::string_view value;  // with its CONT and CONC lines joined and "@@" read as "@"
  std::string_view pointer;  // "@I1@" as "I1" when the value as written is a pointer, else ""
  std::uint32_t end = 0;   // index past the last line below this one
};

// The lines of a file and the joined values they point into.
struct Lines {
  std::vector<Line> lines;
  std::deque<std::string> joined;  // values made of several lines, or with "@@" in them

  // Indexes of the lines directly below line `i`.
  template <class Visit>
  void eachChild(std::size_t i, Visit visit) const {
    for (std::size_t c = i + 1; c < lines[i].end; c = lines[c].end) visit(c);
  }
  // The first line directly below `i` with the tag, or 0 when there is none.
  std::size_t child(std::size_t i, std::string_view tag) const;
};

// Splits UTF-8 text into lines at CR, LF or CRLF, leading white space allowed, and nests them by
// level. CONT lines join their value with a line feed, CONC lines without one. A line that is not
// "level [@xref@] tag [value]" is skipped. `text` must outlive the result.
Lines splitLines(std::string_view text);

// "@I1@" as "I1", blanks around it allowed; "" when `value` is not a pointer. Only a value as
// written can be told: "@@word@@" is the text "@word@", never a pointer.
std::string_view pointerIn(std::string_view value);

}  // namespace gedcom
