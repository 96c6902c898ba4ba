#include "host/json_write.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include <boost/json/value.hpp>

namespace json {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void appendEscape(std::string& out, unsigned code) {
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(code >> shift) & 0xF];
}

// Length of the valid UTF-8 sequence at `at`, or 0 when the bytes there are not one.
std::size_t utf8Length(std::string_view s, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char c = byte(at);
  std::size_t need;
  unsigned min;
  unsigned code;
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) { need = 2; min = 0x80; code = c & 0x1F; }
  else if (c >= 0xE0 && c <= 0xEF) { need = 3; min = 0x800; code = c & 0x0F; }
  else if (c >= 0xF0 && c <= 0xF4) { need = 4; min = 0x10000; code = c & 0x07; }
  else return 0;
  if (at + need > s.size()) return 0;
  for (std::size_t i = 1; i < need; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return need;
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
    std::size_t length = utf8Length(s, i);
    if (length == 0) {
      out += "\xEF\xBF\xBD";  // U+FFFD
      ++i;
      continue;
    }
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
  char buffer[64];
  double magnitude = std::fabs(number);
  bool plain = magnitude == 0 || (magnitude >= 1e-6 && magnitude < 1e21);
  auto result = std::to_chars(buffer, buffer + sizeof buffer, number,
                              plain ? std::chars_format::fixed : std::chars_format::scientific);
  std::string text(buffer, result.ptr);
  if (!plain) {
    // "1e-07" reads better as "1e-7"; the sign of a positive exponent stays, as in "1e+21".
    auto e = text.find('e');
    std::size_t digits = e + 2;
    while (digits + 1 < text.size() && text[digits] == '0') text.erase(digits, 1);
  }
  out += text;
}

void appendInteger(std::string& out, std::int64_t number) {
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
  out.append(buffer, result.ptr);
}

void appendValue(std::string& out, const boost::json::value& value, bool sortKeys) {
  switch (value.kind()) {
    case boost::json::kind::null: out += "null"; break;
    case boost::json::kind::bool_: out += value.get_bool() ? "true" : "false"; break;
    case boost::json::kind::int64: appendNumber(out, static_cast<double>(value.get_int64())); break;
    case boost::json::kind::uint64: appendNumber(out, static_cast<double>(value.get_uint64())); break;
    case boost::json::kind::double_: appendNumber(out, value.get_double()); break;
    case boost::json::kind::string: appendString(out, value.get_string()); break;
    case boost::json::kind::array: {
      out += '[';
      bool first = true;
      for (const auto& item : value.get_array()) {
        if (!first) out += ',';
        first = false;
        appendValue(out, item, sortKeys);
      }
      out += ']';
      break;
    }
    case boost::json::kind::object: {
      const auto& object = value.get_object();
      std::vector<const boost::json::key_value_pair*> members;
      members.reserve(object.size());
      for (const auto& member : object) members.push_back(&member);
      if (sortKeys)
        std::sort(members.begin(), members.end(), [](auto* a, auto* b) {
          return std::string_view(a->key()) < std::string_view(b->key());
        });
      out += '{';
      bool first = true;
      for (auto* member : members) {
        if (!first) out += ',';
        first = false;
        appendString(out, member->key());
        out += ':';
        appendValue(out, member->value(), sortKeys);
      }
      out += '}';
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
