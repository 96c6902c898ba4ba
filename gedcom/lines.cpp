#include "gedcom/lines.h"

#include <algorithm>

namespace gedcom {
namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

struct Parsed {
  int level = 0;
  std::string_view xref, tag, value;
};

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

Lines splitLines(std::string_view text) {
  Lines out;
  // As many lines as line ends, so the list is never copied while it grows.
  std::size_t ends = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
  if (ends == 0) ends = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\r'));
  out.lines.reserve(ends + 1);
  std::vector<std::size_t> open;  // the chain of lines the next line may nest under
  std::size_t at = 0;
  // Values still to be joined: the line owning them and the pieces so far.
  std::size_t joining = SIZE_MAX;
  std::string pieces;
  std::string_view lastRaw;  // the value of the last line kept, as written
  auto finishJoin = [&] {
    if (joining == SIZE_MAX) return;
    out.joined.push_back(std::move(pieces));
    out.lines[joining].value = out.joined.back();
    out.lines[joining].pointer = {};  // a value that goes on is text
    pieces.clear();
    joining = SIZE_MAX;
  };
  auto unescaped = [](std::string_view value, std::string& into) {
    std::size_t from = 0;
    for (std::size_t pos; (pos = value.find("@@", from)) != std::string_view::npos; from = pos + 2) {
      into.append(value.substr(from, pos - from));
      into += '@';
    }
    into.append(value.substr(from));
  };
  while (at < text.size()) {
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(at, end - at);
    at = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
    Parsed p;
    if (!parseLine(raw, p)) continue;
    if ((p.tag == "CONT" || p.tag == "CONC") && !open.empty() && p.level > out.lines[open.back()].level) {
      std::size_t owner = open.back();
      if (joining != owner) {
        finishJoin();
        joining = owner;
        // From the value as written: the kept value has had its "@@" read once already.
        unescaped(lastRaw, pieces);
      }
      if (p.tag == "CONT") pieces += '\n';
      unescaped(p.value, pieces);
      continue;
    }
    finishJoin();
    while (!open.empty() && out.lines[open.back()].level >= p.level) {
      out.lines[open.back()].end = static_cast<std::uint32_t>(out.lines.size());
      open.pop_back();
    }
    // Levels are compared as written: a line nests under the nearest line above with a smaller
    // level, so a jump of two levels in a damaged file still nests one deeper.
    Line line{p.level, p.xref, p.tag, p.value, pointerIn(p.value), 0};
    lastRaw = p.value;
    if (line.value.find("@@") != std::string_view::npos) {
      std::string once;
      unescaped(line.value, once);
      out.joined.push_back(std::move(once));
      line.value = out.joined.back();
    }
    open.push_back(out.lines.size());
    out.lines.push_back(line);
  }
  finishJoin();
  for (std::size_t i : open) out.lines[i].end = static_cast<std::uint32_t>(out.lines.size());
  return out;
}

}  // namespace gedcom
