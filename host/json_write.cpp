#include "host/json_write.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "host/json_read.h"
#include "host/utf8.h"

namespace json {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void appendEscape(std::string& out, unsigned code) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 0xF];
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// Copies the string literal at `at` of valid JSON text, re-escaping what the host's form asks for
// and leaving the writer's other escapes as they were written. Returns the index past it.
std::size_t copyStringLiteral(std::string& out, std::string_view raw, std::size_t at) {
  std::size_t end = at + 1;
  while (raw[end] != '"') end += raw[end] == '\\' ? 2 : 1;
  std::string_view inner = raw.substr(at + 1, end - at - 1);
  out += '"';
  std::size_t i = 0;
  while (i < inner.size()) {
    if (inner[i] == '\\') {
      out.append(inner.substr(i, 2));
      i += 2;
      continue;
    }
    std::size_t start = i;
    while (i < inner.size() && inner[i] != '\\') ++i;
    // Unescaped text goes through the normal string writer, minus its quotes.
    std::string piece;
    appendString(piece, inner.substr(start, i - start));
    out.append(piece, 1, piece.size() - 2);
  }
  out += '"';
  return end + 1;
}

void appendRaw(std::string& out, std::string_view raw, std::string_view indent, int depth) {
  bool pretty = !indent.empty();
  auto newline = [&](int level) {
    if (!pretty) return;
    out += '\n';
    for (int i = 0; i < level; ++i) out += indent;
  };
  std::size_t i = 0;
  while (i < raw.size()) {
    char c = raw[i];
    if (isSpace(c)) {
      ++i;
    } else if (c == '"') {
      i = copyStringLiteral(out, raw, i);
    } else if (c == '{' || c == '[') {
      out += c;
      std::size_t next = i + 1;
      while (next < raw.size() && isSpace(raw[next])) ++next;
      if (raw[next] == '}' || raw[next] == ']') {  // empty: kept on one line
        out += raw[next];
        i = next + 1;
      } else {
        ++depth;
        newline(depth);
        i = next;
      }
    } else if (c == '}' || c == ']') {
      --depth;
      newline(depth);
      out += c;
      ++i;
    } else if (c == ',') {
      out += c;
      newline(depth);
      ++i;
    } else if (c == ':') {
      out += pretty ? ": " : ":";
      ++i;
    } else {
      out += c;
      ++i;
    }
  }
}

}  // namespace

// Bytes the string writer copies as they are: printable ASCII other than the escaped ones.
constexpr bool isPlain(unsigned char c) {
  return c >= 0x20 && c < 0x80 && c != '"' && c != '\\' && c != '<' && c != '>' && c != '&';
}

namespace {

// The index of the first byte at or after `from` that is not plain, or s.size(). Eight bytes at a
// time, as in plainStringEnd: a zero byte of x ^ c is a byte equal to c.
std::size_t plainRunEnd(std::string_view s, std::size_t from) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u, kHighBits = 0x8080808080808080u;
  auto equal = [](std::uint64_t word, char c) {
    std::uint64_t x = word ^ (kOnes * static_cast<unsigned char>(c));
    return (x - kOnes) & ~x;
  };
  std::size_t i = from;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, s.data() + i, 8);
    std::uint64_t found = word | ((word - kOnes * 0x20) & ~word) | equal(word, '"') | equal(word, '\\') |
                          equal(word, '<') | equal(word, '>') | equal(word, '&');
    if (found & kHighBits) break;
  }
  while (i < s.size() && isPlain(static_cast<unsigned char>(s[i]))) ++i;
  return i;
}

}  // namespace

void appendString(std::string& out, std::string_view s) {
  out += '"';
  std::size_t i = 0;
  while (i < s.size()) {
    // Runs of plain bytes, most of a long text, are copied at once.
    std::size_t run = plainRunEnd(s, i);
    if (run > i) {
      out.append(s.data() + i, run - i);
      i = run;
      if (i == s.size()) break;
    }
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '<':
        case '>':
        case '&': appendEscape(out, c); break;
        default:
          if (c < 0x20) appendEscape(out, c);
          else out += static_cast<char>(c);
      }
      ++i;
      continue;
    }
    Utf8Step step = decodeUtf8(s, i);
    if (!step.valid) {
      out += "\xEF\xBF\xBD";  // U+FFFD
      ++i;
      continue;
    }
    std::size_t length = step.length;
    std::string_view sequence = s.substr(i, length);
    if (sequence == "\xE2\x80\xA8") appendEscape(out, 0x2028);
    else if (sequence == "\xE2\x80\xA9") appendEscape(out, 0x2029);
    else out.append(sequence);
    i += length;
  }
  out += '"';
}

std::string quoted(std::string_view text) {
  std::string out;
  appendString(out, text);
  return out;
}

void appendNumber(std::string& out, double number) {
  if (!std::isfinite(number)) {  // JSON has no form for these; never produced from parsed input
    out += "null";
    return;
  }
  // The shortest digits that read back come from the scientific form; they are then laid out
  // plainly between 1e-6 and 1e21, so 1.2345678901234568e20 is written 123456789012345680000.
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, number, std::chars_format::scientific);
  std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  bool negative = text.front() == '-';
  if (negative) text.remove_prefix(1);
  auto e = text.find('e');
  int exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
  std::string digits;
  for (char c : text.substr(0, e))
    if (c != '.') digits += c;
  double magnitude = std::fabs(number);
  if (negative) out += '-';
  if (magnitude != 0 && (magnitude < 1e-6 || magnitude >= 1e21)) {
    out += digits[0];
    if (digits.size() > 1) {
      out += '.';
      out.append(digits, 1);
    }
    out += exponent < 0 ? "e-" : "e+";
    out += std::to_string(std::abs(exponent));
    return;
  }
  if (magnitude == 0) {
    out += '0';
  } else if (exponent < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-exponent - 1), '0');
    out += digits;
  } else if (static_cast<std::size_t>(exponent) + 1 >= digits.size()) {
    out += digits;
    out.append(static_cast<std::size_t>(exponent) + 1 - digits.size(), '0');
  } else {
    out.append(digits, 0, static_cast<std::size_t>(exponent) + 1);
    out += '.';
    out.append(digits, static_cast<std::size_t>(exponent) + 1);
  }
}

void appendInteger(std::string& out, std::int64_t number) {
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
  out.append(buffer, result.ptr);
}

namespace {

// A member of an object being rewritten: its key in the host's form and where its value stands,
// or the value that replaces it.
struct Entry {
  std::string key;
  std::size_t value = 0;
  std::optional<std::string_view> replacement;
};

// An open container of a rewrite. An object's entries are entries[base, base + count) of the
// rewrite's one list, which nested objects extend and give back as they close.
struct Open {
  bool object;
  std::size_t base = 0, count = 0, next = 0;  // object: its entries, the next one to write
  std::size_t end = 0;                        // object: the index past its "}"
  std::size_t cursor = 0;                     // array: where its next element or "]" stands
  bool afterElement = false;                  // array: an element was written
};

// The index past the string literal at `at` of valid JSON text.
std::size_t stringEnd(std::string_view raw, std::size_t at) {
  std::size_t end = plainStringEnd(raw, at + 1);
  while (raw[end] != '"') end = plainStringEnd(raw, end + 2);  // past a backslash and what it escapes
  return end + 1;
}

std::size_t numberEnd(std::string_view raw, std::size_t at) {
  while (at < raw.size() && std::string_view("+-0123456789.eE").find(raw[at]) != std::string_view::npos) ++at;
  return at;
}

// Lists the members of the object at `at`, keys in the host's form first, then the later of two
// equal keys kept, then sorted: so the written object never holds two equal keys.
void listMembers(std::vector<Entry>& entries, std::string_view raw, const ObjectSpan& object,
                 const ObjectIndex& index, bool sortKeys, const std::vector<Member>* replace) {
  std::size_t base = entries.size();
  for (std::uint32_t m = 0; m < object.members; ++m) {
    const MemberSpan& member = index.members[object.firstMember + m];
    entries.push_back({validUtf8(decodeString(raw.substr(member.key, member.keyEnd - member.key))),
                       member.value, std::nullopt});
  }
  if (replace) {
    auto replaced = [&](const Entry& e) {
      for (const auto& r : *replace)
        if (r.key == e.key) return true;
      return false;
    };
    entries.erase(std::remove_if(entries.begin() + static_cast<std::ptrdiff_t>(base), entries.end(), replaced),
                  entries.end());
    for (const auto& r : *replace) entries.push_back({r.key, 0, r.value});
  }
  if (!sortKeys) return;
  // Stable, so that among equal keys the one written last stays last and wins.
  std::stable_sort(entries.begin() + static_cast<std::ptrdiff_t>(base), entries.end(),
                   [](const Entry& a, const Entry& b) { return a.key < b.key; });
  std::size_t kept = base;
  for (std::size_t i = base; i < entries.size(); ++i) {
    if (i + 1 < entries.size() && entries[i + 1].key == entries[i].key) continue;
    if (kept != i) entries[kept] = std::move(entries[i]);
    ++kept;
  }
  entries.resize(kept);
}

}  // namespace

bool appendRewritten(std::string& out, std::string_view raw, bool sortKeys, const std::vector<Member>& replace) {
  ObjectIndex index;
  auto length = scanValue(raw, &index);
  if (!length) return false;
  std::size_t at = raw.find_first_not_of(" \t\r\n");
  if (raw.find_first_not_of(" \t\r\n", *length) != std::string_view::npos) return false;

  // Without recursion: a document nested 10,000 levels deep needs no deep call stack, and each
  // byte is read a fixed number of times however deep it stands.
  std::vector<Open> open;
  std::vector<Entry> entries;
  std::size_t lastEnd = 0;  // the index past the value written last
  bool top = true;
  for (;;) {
    // Write the value at `at`.
    char c = raw[at];
    if (c == '{') {
      const ObjectSpan& object = index.objectAt(at);
      Open o{true};
      o.base = entries.size();
      listMembers(entries, raw, object, index, sortKeys, top && !replace.empty() ? &replace : nullptr);
      o.count = entries.size() - o.base;
      o.end = object.end;
      out += '{';
      open.push_back(o);
    } else if (c == '[') {
      Open o{false};
      o.cursor = raw.find_first_not_of(" \t\r\n", at + 1);
      out += '[';
      open.push_back(o);
    } else if (c == '"') {
      // Without a backslash the text is the bytes between the quotes: nothing to decode or copy.
      std::size_t close = plainStringEnd(raw, at + 1);
      if (raw[close] == '"') {
        lastEnd = close + 1;
        appendString(out, raw.substr(at + 1, close - at - 1));
      } else {
        lastEnd = stringEnd(raw, at);
        appendString(out, decodeString(raw.substr(at, lastEnd - at)));
      }
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      lastEnd = numberEnd(raw, at);
      auto number = readDouble(raw.substr(at, lastEnd - at));
      if (!number) return false;
      appendNumber(out, *number);
    } else {
      std::size_t size = c == 'f' ? 5 : 4;  // true, false, null
      out += raw.substr(at, size);
      lastEnd = at + size;
    }
    top = false;

    // Find the next value to write, closing the containers that are complete.
    for (;;) {
      if (open.empty()) return true;
      Open& o = open.back();
      if (o.object) {
        if (o.next < o.count) {
          const Entry& e = entries[o.base + o.next];
          if (o.next++) out += ',';
          appendString(out, e.key);
          out += ':';
          if (e.replacement) {
            out += *e.replacement;
            continue;
          }
          at = e.value;
          break;
        }
        out += '}';
        lastEnd = o.end;
        entries.resize(o.base);
        open.pop_back();
        continue;
      }
      std::size_t i = o.cursor;
      if (o.afterElement) {
        i = raw.find_first_not_of(" \t\r\n", lastEnd);
        if (raw[i] == ',') {
          out += ',';
          i = raw.find_first_not_of(" \t\r\n", i + 1);
        }
      }
      if (raw[i] == ']') {
        out += ']';
        lastEnd = i + 1;
        open.pop_back();
        continue;
      }
      o.afterElement = true;
      at = i;
      break;
    }
  }
}

std::string compact(std::string_view raw) {
  std::string out;
  out.reserve(raw.size());
  appendRaw(out, raw, "", 0);
  return out;
}

std::string indented(std::string_view raw, std::string_view indent, int depth) {
  std::string out;
  appendRaw(out, raw, indent, depth);
  return out;
}

void ObjectWriter::key(std::string_view key) {
  if (out_.size() > 1) out_ += ',';
  appendString(out_, key);
  out_ += ':';
}

ObjectWriter& ObjectWriter::text(std::string_view k, std::string_view value) {
  key(k);
  appendString(out_, value);
  return *this;
}

ObjectWriter& ObjectWriter::number(std::string_view k, double value) {
  key(k);
  appendNumber(out_, value);
  return *this;
}

ObjectWriter& ObjectWriter::integer(std::string_view k, std::int64_t value) {
  key(k);
  appendInteger(out_, value);
  return *this;
}

ObjectWriter& ObjectWriter::boolean(std::string_view k, bool value) {
  key(k);
  out_ += value ? "true" : "false";
  return *this;
}

ObjectWriter& ObjectWriter::raw(std::string_view k, std::string_view jsonText) {
  key(k);
  out_ += jsonText;
  return *this;
}

std::string ObjectWriter::done() {
  out_ += '}';
  return std::move(out_);
}

}  // namespace json
