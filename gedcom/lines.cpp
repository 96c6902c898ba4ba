#include "gedcom/lines.h"

#include <algorithm>

namespace gedcom {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

using Parsed = RecordSplitter::Parsed;

bool parseLine(std::string_view line, Parsed& out) {
  std::size_t i = 0;
  while (i < line.size() && isBlank(line[i])) ++i;
  std::size_t digits = i;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') ++i;
  if (i == digits || i - digits > 2 || i == line.size() || !isBlank(line[i])) return false;
  out.level = 0;
  for (std::size_t d = digits; d < i; ++d) out.level = out.level * 10 + (line[d] - '0');
  while (i < line.size() && isBlank(line[i])) ++i;
  out.xref = {};
  if (i < line.size() && line[i] == '@') {
    std::size_t close = line.find('@', i + 1);
    if (close == std::string_view::npos) return false;
    out.xref = line.substr(i + 1, close - i - 1);
    i = close + 1;
    while (i < line.size() && isBlank(line[i])) ++i;
  }
  std::size_t tagStart = i;
  while (i < line.size() && !isBlank(line[i])) ++i;
  if (i == tagStart) return false;
  out.tag = line.substr(tagStart, i - tagStart);
  if (i < line.size()) ++i;  // one delimiter; the rest of the line is the value as written
  out.value = line.substr(i);
  return true;
}

// The value with each "@@" read as "@", appended to `into`.
void appendUnescaped(std::string_view value, std::string& into) {
  std::size_t from = 0;
  for (std::size_t pos; (pos = value.find("@@", from)) != std::string_view::npos; from = pos + 2) {
    into.append(value.substr(from, pos - from));
    into += '@';
  }
  into.append(value.substr(from));
}

}  // namespace

std::size_t Lines::child(std::size_t i, std::string_view tag) const {
  for (std::size_t c = i + 1; c < lines[i].end; c = lines[c].end)
    if (lines[c].tag == tag) return c;
  return 0;
}

std::string_view pointerIn(std::string_view value) {
  // Blanks around a pointer are padding that hand-edited files and some tools add.
  while (!value.empty() && isBlank(value.front())) value.remove_prefix(1);
  while (!value.empty() && isBlank(value.back())) value.remove_suffix(1);
  if (value.size() < 3 || value.front() != '@' || value.back() != '@') return {};
  std::string_view inner = value.substr(1, value.size() - 2);
  if (inner.find('@') != std::string_view::npos || inner.front() == '#') return {};
  return inner;
}

bool RecordSplitter::nextLine(Parsed& line, std::size_t& start) {
  const char* data = text_.data();
  const std::size_t size = text_.size();
  while (at_ < size) {
    start = at_;
    // A plain loop over the bytes: the library's search for either of two bytes costs a call per byte.
    std::size_t end = at_;
    while (end < size && data[end] != '\n' && data[end] != '\r') ++end;
    std::string_view raw(data + at_, end - at_);
    at_ = end + (end + 1 < size && data[end] == '\r' && data[end + 1] == '\n' ? 2 : 1);
    if (parseLine(raw, line)) return true;
  }
  return false;
}

void RecordSplitter::finishJoin(Lines& out) {
  if (joining_ == SIZE_MAX) return;
  out.joined.push_back(std::move(pieces_));
  out.lines[joining_].value = out.joined.back();
  out.lines[joining_].pointer = {};  // a value that goes on is text
  pieces_.clear();
  joining_ = SIZE_MAX;
}

bool RecordSplitter::next(Lines& out) {
  const std::size_t first = out.lines.size();
  open_.clear();
  Parsed p;
  std::size_t start = 0;
  recordStart_ = recordEnd_ = text_.size();
  for (;;) {
    if (pending_) {
      p = pendingLine_;
      start = pendingStart_;
      pending_ = false;
    } else if (!nextLine(p, start)) {
      break;
    }
    if (out.lines.size() == first) recordStart_ = start;
    if ((p.tag == "CONT" || p.tag == "CONC") && !open_.empty() && p.level > out.lines[open_.back()].level) {
      std::size_t owner = open_.back();
      if (joining_ != owner) {
        finishJoin(out);
        joining_ = owner;
        // From the value as written: the kept value has had its "@@" read once already.
        appendUnescaped(lastRaw_, pieces_);
      }
      if (p.tag == "CONT") pieces_ += '\n';
      appendUnescaped(p.value, pieces_);
      continue;
    }
    // Levels only rise along the chain, so a line at or above the record's own level starts the next.
    if (!open_.empty() && p.level <= out.lines[open_.front()].level) {
      pending_ = true;
      pendingLine_ = p;
      pendingStart_ = recordEnd_ = start;
      break;
    }
    finishJoin(out);
    while (!open_.empty() && out.lines[open_.back()].level >= p.level) {
      out.lines[open_.back()].end = static_cast<std::uint32_t>(out.lines.size());
      open_.pop_back();
    }
    // Levels are compared as written: a line nests under the nearest line above with a smaller
    // level, so a jump of two levels in a damaged file still nests one deeper.
    Line line{p.level, p.xref, p.tag, p.value, pointerIn(p.value), 0};
    lastRaw_ = p.value;
    if (line.value.find("@@") != std::string_view::npos) {
      std::string once;
      appendUnescaped(line.value, once);
      out.joined.push_back(std::move(once));
      line.value = out.joined.back();
    }
    open_.push_back(out.lines.size());
    out.lines.push_back(line);
  }
  finishJoin(out);
  for (std::size_t i : open_) out.lines[i].end = static_cast<std::uint32_t>(out.lines.size());
  return out.lines.size() > first;
}

Lines splitLines(std::string_view text) {
  Lines out;
  // As many lines as line ends, so the list is never copied while it grows.
  std::size_t ends = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  if (ends == 0) ends = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r'));
  out.lines.reserve(ends + 1);
  RecordSplitter records(text);
  while (records.next(out)) {
  }
  return out;
}

}  // namespace gedcom
