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

// Reads a text's records one at a time, so a file of hundreds of megabytes never has all its
// lines in memory at once. A record is a line at the top of the nesting (level 0 in a sound file)
// with every line below it; split again on its own, a record's text gives the same lines.
class RecordSplitter {
 public:
  explicit RecordSplitter(std::string_view text) : text_(text) {}

  // Appends the next record's lines to `out`, their `end` indexes counted from the start of
  // `out.lines`; false when the text has no more records.
  bool next(Lines& out);
  // The text of the record read last, from its first line to the start of the next record.
  std::string_view recordText() const { return text_.substr(recordStart_, recordEnd_ - recordStart_); }

  struct Parsed {
    int level = 0;
    std::string_view xref, tag, value;
  };

 private:
  // The next line that parses, with where it starts; false at the end of the text.
  bool nextLine(Parsed& line, std::size_t& start);
  void finishJoin(Lines& out);

  std::string_view text_;
  std::size_t at_ = 0;
  std::size_t recordStart_ = 0, recordEnd_ = 0;
  bool pending_ = false;  // the first line of the next record, read while looking for this one's end
  Parsed pendingLine_;
  std::size_t pendingStart_ = 0;
  std::vector<std::size_t> open_;  // the chain of lines the next line may nest under
  std::size_t joining_ = SIZE_MAX;  // the line whose value CONT and CONC lines are joining
  std::string pieces_;               // that value so far
  std::string_view lastRaw_;         // the value of the last line kept, as written
};

// Splits UTF-8 text into lines at CR, LF or CRLF, leading white space allowed, and nests them by
// level. CONT lines join their value with a line feed, CONC lines without one. A line that is not
// "level [@xref@] tag [value]" is skipped. `text` must outlive the result.
Lines splitLines(std::string_view text);

// "@I1@" as "I1", blanks around it allowed; "" when `value` is not a pointer. Only a value as
// written can be told: "@@word@@" is the text "@word@", never a pointer.
std::string_view pointerIn(std::string_view value);

}  // namespace gedcom
