#include "host/json_write.h"

#include <algorithm>
#include <charconv>
#include <cmath>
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

void appendString(std::string& out, std::string_view s) {
  out += '"';
  std::size_t i = 0;
  while (i < s.size()) {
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

bool appendRewritten(std::string& out, std::string_view raw, bool sortKeys) {
  switch (kindOf(raw)) {
    case Kind::Null:
    case Kind::Boolean:
      out += raw.substr(raw.find_first_not_of(" \t\r\n"));
      while (!out.empty() && isSpace(out.back())) out.pop_back();
      return true;
    case Kind::Number: {
      auto start = raw.find_first_not_of(" \t\r\n");
      auto end = raw.find_last_not_of(" \t\r\n") + 1;
      double number = 0;
      // Read with correct rounding, so every number comes back as the double it names.
      auto result = std::from_chars(raw.data() + start, raw.data() + end, number);
      if (result.ec != std::errc()) return false;
      appendNumber(out, number);
      return true;
    }
    case Kind::String:
      appendString(out, decodeString(raw.substr(raw.find('"'), raw.rfind('"') - raw.find('"') + 1)));
      return true;
    case Kind::Array: {
      out += '[';
      bool first = true;
      for (auto element : elementsOf(raw)) {
        if (!first) out += ',';
        first = false;
        if (!appendRewritten(out, element, sortKeys)) return false;
      }
      out += ']';
      return true;
    }
    case Kind::Object:
      return appendRewrittenObject(out, membersOf(raw), sortKeys);
  }
  return false;
}

bool appendRewrittenObject(std::string& out, std::vector<Member> members, bool sortKeys) {
  if (sortKeys) {
    // Stable, so that among equal keys the one written last stays last and wins below.
    std::stable_sort(members.begin(), members.end(),
                     [](const Member& a, const Member& b) { return a.key < b.key; });
  }
  out += '{';
  bool first = true;
  for (std::size_t i = 0; i < members.size(); ++i) {
    if (sortKeys && i + 1 < members.size() && members[i + 1].key == members[i].key) continue;
    if (!first) out += ',';
    first = false;
    appendString(out, members[i].key);
    out += ':';
    if (!appendRewritten(out, members[i].value, sortKeys)) return false;
  }
  out += '}';
  return true;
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
