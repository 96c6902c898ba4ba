/*
 * Reads JSON without building a tree: values stay as views into the text, and objects become lists
 * of key and value-text pairs that Fields searches on demand. scanValue checks a value and finds
 * its length first. The slicing helpers here then walk text taken to be valid, finding each
 * value's end by bracket depth. Document readers refuse trailing data, while readSmallObject reads
 * only the first value. Key lookups ignore ASCII case, and the last member with a key wins.
 */
#include "host/json_read.h"

#include <algorithm>
#include <charconv>

#include "host/utf8.h"

namespace json {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::size_t skipSpace(std::string_view text, std::size_t at) {
  while (at < text.size() && isSpace(text[at])) ++at;
  return at;
}

// End of the valid JSON value that starts at `at`.
std::size_t valueEnd(std::string_view text, std::size_t at) {
  char c = text[at];
  if (c == '"') {
    ++at;
    while (text[at] != '"') at += text[at] == '\\' ? 2 : 1;
    return at + 1;
  }
  if (c == '{' || c == '[') {
    int depth = 0;
    for (;; ++at) {
      char d = text[at];
      if (d == '"') {
        // Strings are skipped whole so brackets inside them do not count; minus one because the
        // loop steps on.
        at = valueEnd(text, at) - 1;
      } else if (d == '{' || d == '[') {
        ++depth;
      } else if (d == '}' || d == ']') {
        if (--depth == 0) return at + 1;
      }
    }
  }
  // Numbers and literals run until a space, a comma or a closing bracket.
  while (at < text.size() && !isSpace(text[at]) && text[at] != ',' && text[at] != '}' &&
         text[at] != ']')
    ++at;
  return at;
}

// Folds ASCII letters only; other bytes must match exactly.
bool sameIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x += 'a' - 'A';
    if (y >= 'A' && y <= 'Z') y += 'a' - 'A';
    if (x != y) return false;
  }
  return true;
}

const char* kindName(Kind kind) {
  switch (kind) {
    case Kind::Null: return "null";
    case Kind::Boolean: return "bool";
    case Kind::Number: return "number";
    case Kind::String: return "string";
    case Kind::Array: return "array";
    case Kind::Object: return "object";
  }
  return "value";
}

Fail wrongKind(std::string_view key, std::string_view value, const char* wanted) {
  return Fail{std::string("json: cannot read ") + kindName(kindOf(value)) + " as " + wanted +
              " in field \"" + std::string(key) + "\""};
}

Result<Fields> fieldsOf(std::string_view valueText) {
  Kind kind = kindOf(valueText);
  // A null value reads as an object with no members.
  if (kind == Kind::Null) return Fields{};
  if (kind != Kind::Object)
    return Fail{std::string("json: cannot read ") + kindName(kind) + " as an object"};
  return Fields{membersOf(valueText)};
}

}  // namespace

Result<std::size_t> firstValueLength(std::string_view text) { return scanValue(text); }

Status checkDocument(std::string_view text) {
  auto length = firstValueLength(text);
  if (!length) return length.error();
  // Only whitespace may follow the value.
  if (skipSpace(text, *length) != text.size()) return Fail{"invalid JSON: extra data after the value"};
  return {};
}

std::vector<Member> membersOf(std::string_view text) {
  std::vector<Member> members;
  std::size_t at = skipSpace(text, 0);
  // Keys are decoded copies, but values are slices of text and live only as long as it does.
  if (at >= text.size() || text[at] != '{') return members;
  at = skipSpace(text, at + 1);
  while (at < text.size() && text[at] == '"') {
    std::size_t keyEnd = valueEnd(text, at);
    std::string key = decodeString(text.substr(at, keyEnd - at));
    // Skips space after the key, steps over the colon, then skips space before the value.
    at = skipSpace(text, skipSpace(text, keyEnd) + 1);  // past the colon
    std::size_t end = valueEnd(text, at);
    members.push_back({std::move(key), text.substr(at, end - at)});
    at = skipSpace(text, end);
    // The loop ends at the closing brace because it is not a quote.
    if (at < text.size() && text[at] == ',') at = skipSpace(text, at + 1);
  }
  return members;
}

std::vector<std::string_view> elementsOf(std::string_view text) {
  std::vector<std::string_view> elements;
  std::size_t at = skipSpace(text, 0);
  if (at >= text.size() || text[at] != '[') return elements;
  at = skipSpace(text, at + 1);
  while (at < text.size() && text[at] != ']') {
    std::size_t end = valueEnd(text, at);
    elements.push_back(text.substr(at, end - at));
    at = skipSpace(text, end);
    if (at < text.size() && text[at] == ',') at = skipSpace(text, at + 1);
  }
  return elements;
}

Kind kindOf(std::string_view text) {
  std::size_t at = skipSpace(text, 0);
  // Empty or all-space text reads as null; any start not listed, such as '-' or a digit, is taken
  // as a number.
  switch (at < text.size() ? text[at] : 'n') {
    case 'n': return Kind::Null;
    case 't':
    case 'f': return Kind::Boolean;
    case '"': return Kind::String;
    case '[': return Kind::Array;
    case '{': return Kind::Object;
    default: return Kind::Number;
  }
}

std::string decodeString(std::string_view text) {
  std::string_view inner = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string_view();
  std::size_t slash = inner.find('\\');
  // Without escapes, the inner text is copied as it is.
  if (slash == std::string_view::npos) return std::string(inner);
  auto hex4 = [&](std::size_t at) {
    char32_t code = 0;
    for (std::size_t k = at; k < at + 4 && k < inner.size(); ++k) {
      char c = inner[k];
      // Digits map directly; letters are lowercased by setting bit 0x20 before subtracting 'a'.
      code = code * 16 + static_cast<char32_t>(c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return code;
  };
  std::string out(inner.substr(0, slash));
  out.reserve(inner.size());
  for (std::size_t i = slash; i < inner.size();) {
    if (inner[i] != '\\') {
      std::size_t next = inner.find('\\', i);
      if (next == std::string_view::npos) next = inner.size();
      out.append(inner.substr(i, next - i));
      i = next;
      continue;
    }
    // A backslash at the very end reads as an escaped backslash.
    char e = i + 1 < inner.size() ? inner[i + 1] : '\\';
    i += 2;
    switch (e) {
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        char32_t code = hex4(i);
        i += 4;
        if (code >= 0xD800 && code <= 0xDBFF && i + 6 <= inner.size() && inner[i] == '\\' &&
            inner[i + 1] == 'u') {
          char32_t low = hex4(i + 2);
          if (low >= 0xDC00 && low <= 0xDFFF) {
            code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
            i += 6;
          }
        }
        // Half a pair has no character of its own; it reads as U+FFFD, like a bad UTF-8 byte.
        if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;
        appendUtf8(out, code);
        break;
      }
      default: out += e;  // the quote, the backslash and the slash stand for themselves
    }
  }
  return out;
}

std::string validUtf8(std::string text) {
  std::size_t i = 0;
  while (i < text.size() && static_cast<unsigned char>(text[i]) < 0x80) ++i;
  if (i == text.size()) return text;
  std::string out(text, 0, i);
  while (i < text.size()) {
    Utf8Step step = decodeUtf8(text, i);
    if (step.valid) out.append(text, i, step.length);
    else out += "\xEF\xBF\xBD";
    i += step.length;
  }
  return out;
}

Result<double> readDouble(std::string_view text) {
  double number = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (ec == std::errc()) return number;
  // Out of range: too small when the first significant digit stands after the decimal point by
  // more than the exponent moves it back. The exponent may itself be too long for an integer.
  bool negative = !text.empty() && text[0] == '-';
  std::size_t at = negative ? 1 : 0;
  long long place = 0;  // the power of ten of the first significant digit, before the exponent
  bool seenPoint = false, found = false;
  // Zeros after the point and before the first significant digit lower place; digits before the
  // point, after the first significant one, raise it.
  for (; at < text.size() && text[at] != 'e' && text[at] != 'E'; ++at) {
    char c = text[at];
    if (c == '.') {
      seenPoint = true;
    } else if (!found && c == '0') {
      if (seenPoint) --place;
    } else if (!found) {
      found = true;
      if (seenPoint) --place;
    } else if (!seenPoint) {
      ++place;
    }
  }
  long long exponent = 0;
  bool exponentNegative = false;
  if (at < text.size()) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) exponentNegative = text[at++] == '-';
    // Exponent digits are capped at 1000000 so the sum below cannot overflow.
    for (; at < text.size(); ++at) exponent = std::min<long long>(exponent * 10 + (text[at] - '0'), 1000000);
  }
  // Example: "0.000123e-400" gives place -4 plus -400, so a signed zero; "1234e400" gives place 3
  // plus 400 and fails.
  if (place + (exponentNegative ? -exponent : exponent) < 0) return negative ? -0.0 : 0.0;
  return Fail{"json: number out of range"};
}

std::optional<std::string_view> Fields::raw(std::string_view key) const {
  // Searched from the end, so of duplicate keys the last wins.
  for (auto it = members_.rbegin(); it != members_.rend(); ++it)
    if (sameIgnoringCase(it->key, key)) return it->value;
  return std::nullopt;
}

Result<std::string> Fields::text(std::string_view key) const {
  auto value = raw(key);
  // Missing or null gives empty text; any other kind fails, naming the key.
  if (!value || kindOf(*value) == Kind::Null) return std::string();
  if (kindOf(*value) != Kind::String) return wrongKind(key, *value, "text");
  return decodeString(*value);
}

Result<double> Fields::number(std::string_view key) const {
  auto value = raw(key);
  // Missing or null reads as 0.
  if (!value || kindOf(*value) == Kind::Null) return 0.0;
  if (kindOf(*value) != Kind::Number) return wrongKind(key, *value, "number");
  auto number = readDouble(*value);
  if (!number) return Fail{"json: number out of range in field \"" + std::string(key) + "\""};
  return *number;
}

Result<std::int64_t> Fields::integer(std::string_view key) const {
  auto value = raw(key);
  if (!value || kindOf(*value) == Kind::Null) return std::int64_t{0};
  if (kindOf(*value) != Kind::Number) return wrongKind(key, *value, "integer");
  std::int64_t number = 0;
  auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), number);
  // The whole text must parse as an integer, so "1.5" and "1e3" fail.
  if (ec != std::errc() || end != value->data() + value->size())
    return Fail{"json: cannot read " + std::string(*value) + " as integer in field \"" +
                std::string(key) + "\""};
  return number;
}

Result<Fields> readSmallObject(std::string_view body) {
  // Unlike readDocumentObject, anything after the first value is ignored.
  auto length = firstValueLength(body);
  if (!length) return length.error();
  return fieldsOf(body.substr(0, *length));
}

Result<Fields> readDocumentObject(std::string_view text, Outline* outline) {
  if (!outline) {
    // Without an outline, the text is scanned once to check it and walked again by membersOf.
    auto valid = checkDocument(text);
    if (!valid) return valid.error();
    return fieldsOf(text);
  }
  // The members come from the scan's outline, so the text is walked once, however large.
  *outline = {};
  auto length = scanValue(text, nullptr, outline);
  if (!length) return length.error();
  if (skipSpace(text, *length) != text.size()) return Fail{"invalid JSON: extra data after the value"};
  Kind kind = kindOf(text);
  if (kind == Kind::Null) return Fields{};
  if (kind != Kind::Object) return Fail{std::string("json: cannot read ") + kindName(kind) + " as an object"};
  std::vector<Member> members;
  members.reserve(outline->members.size());
  // Outline entries are offsets into text; keys are decoded, and values stay views into it.
  for (const auto& m : outline->members) {
    members.push_back({decodeString(text.substr(m.key, m.keyEnd - m.key)), text.substr(m.value, m.valueEnd - m.value)});
  }
  return Fields{std::move(members)};
}

}  // namespace json
