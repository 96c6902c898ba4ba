// Boost.JSON is used in its header-only form, compiled in this one file.
#include <boost/json/src.hpp>

#include "host/json_read.h"

#include <charconv>

namespace json {
namespace {

namespace bj = boost::json;

bj::parse_options readingOptions() {
  bj::parse_options options;
  options.max_depth = kMaxDepth;
  options.allow_invalid_utf8 = true;  // kept as read; the writer turns such bytes into U+FFFD
  return options;
}

// Checks syntax only, without building anything, so a 200 MB body costs no second copy.
struct SyntaxOnly {
  constexpr static std::size_t max_object_size = std::size_t(-1);
  constexpr static std::size_t max_array_size = std::size_t(-1);
  constexpr static std::size_t max_key_size = std::size_t(-1);
  constexpr static std::size_t max_string_size = std::size_t(-1);
  bool on_document_begin(bj::error_code&) { return true; }
  bool on_document_end(bj::error_code&) { return true; }
  bool on_array_begin(bj::error_code&) { return true; }
  bool on_array_end(std::size_t, bj::error_code&) { return true; }
  bool on_object_begin(bj::error_code&) { return true; }
  bool on_object_end(std::size_t, bj::error_code&) { return true; }
  bool on_string_part(bj::string_view, std::size_t, bj::error_code&) { return true; }
  bool on_string(bj::string_view, std::size_t, bj::error_code&) { return true; }
  bool on_key_part(bj::string_view, std::size_t, bj::error_code&) { return true; }
  bool on_key(bj::string_view, std::size_t, bj::error_code&) { return true; }
  bool on_number_part(bj::string_view, bj::error_code&) { return true; }
  bool on_int64(std::int64_t, bj::string_view, bj::error_code&) { return true; }
  bool on_uint64(std::uint64_t, bj::string_view, bj::error_code&) { return true; }
  bool on_double(double, bj::string_view, bj::error_code&) { return true; }
  bool on_bool(bool, bj::error_code&) { return true; }
  bool on_null(bj::error_code&) { return true; }
  bool on_comment_part(bj::string_view, bj::error_code&) { return true; }
  bool on_comment(bj::string_view, bj::error_code&) { return true; }
};

Fail readerFail(const bj::error_code& ec) {
  if (ec == bj::error::incomplete) return Fail{"unexpected end of JSON input"};
  return Fail{"invalid JSON: " + ec.message()};
}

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
        at = valueEnd(text, at) - 1;
      } else if (d == '{' || d == '[') {
        ++depth;
      } else if (d == '}' || d == ']') {
        if (--depth == 0) return at + 1;
      }
    }
  }
  while (at < text.size() && !isSpace(text[at]) && text[at] != ',' && text[at] != '}' &&
         text[at] != ']')
    ++at;
  return at;
}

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
  if (kind == Kind::Null) return Fields{};
  if (kind != Kind::Object)
    return Fail{std::string("json: cannot read ") + kindName(kind) + " as an object"};
  return Fields{membersOf(valueText)};
}

}  // namespace

Result<std::size_t> firstValueLength(std::string_view text) {
  bj::basic_parser<SyntaxOnly> parser(readingOptions());
  bj::error_code ec;
  std::size_t used = parser.write_some(false, text.data(), text.size(), ec);
  if (!ec && parser.done()) return used;
  if (!ec) ec = bj::error::incomplete;
  return readerFail(ec);
}

Status checkDocument(std::string_view text) {
  auto length = firstValueLength(text);
  if (!length) return length.error();
  if (skipSpace(text, *length) != text.size()) return Fail{"invalid JSON: extra data after the value"};
  return {};
}

std::vector<Member> membersOf(std::string_view text) {
  std::vector<Member> members;
  std::size_t at = skipSpace(text, 0);
  if (at >= text.size() || text[at] != '{') return members;
  at = skipSpace(text, at + 1);
  while (at < text.size() && text[at] == '"') {
    std::size_t keyEnd = valueEnd(text, at);
    std::string key = decodeString(text.substr(at, keyEnd - at));
    at = skipSpace(text, skipSpace(text, keyEnd) + 1);  // past the colon
    std::size_t end = valueEnd(text, at);
    members.push_back({std::move(key), text.substr(at, end - at)});
    at = skipSpace(text, end);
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
  if (text.size() >= 2 && text.substr(1, text.size() - 2).find('\\') == std::string_view::npos)
    return std::string(text.substr(1, text.size() - 2));
  bj::error_code ec;
  bj::value value = bj::parse(bj::string_view(text.data(), text.size()), ec, {}, readingOptions());
  if (ec || !value.is_string()) return {};
  return std::string(value.get_string());
}

std::optional<std::string_view> Fields::raw(std::string_view key) const {
  for (auto it = members_.rbegin(); it != members_.rend(); ++it)
    if (sameIgnoringCase(it->key, key)) return it->value;
  return std::nullopt;
}

Result<std::string> Fields::text(std::string_view key) const {
  auto value = raw(key);
  if (!value || kindOf(*value) == Kind::Null) return std::string();
  if (kindOf(*value) != Kind::String) return wrongKind(key, *value, "text");
  return decodeString(*value);
}

Result<double> Fields::number(std::string_view key) const {
  auto value = raw(key);
  if (!value || kindOf(*value) == Kind::Null) return 0.0;
  if (kindOf(*value) != Kind::Number) return wrongKind(key, *value, "number");
  double number = 0;
  auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), number);
  if (ec != std::errc()) return Fail{"json: number out of range in field \"" + std::string(key) + "\""};
  return number;
}

Result<std::int64_t> Fields::integer(std::string_view key) const {
  auto value = raw(key);
  if (!value || kindOf(*value) == Kind::Null) return std::int64_t{0};
  if (kindOf(*value) != Kind::Number) return wrongKind(key, *value, "integer");
  std::int64_t number = 0;
  auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), number);
  if (ec != std::errc() || end != value->data() + value->size())
    return Fail{"json: cannot read " + std::string(*value) + " as integer in field \"" +
                std::string(key) + "\""};
  return number;
}

Result<Fields> readSmallObject(std::string_view body) {
  auto length = firstValueLength(body);
  if (!length) return length.error();
  return fieldsOf(body.substr(0, *length));
}

Result<Fields> readDocumentObject(std::string_view text) {
  auto valid = checkDocument(text);
  if (!valid) return valid.error();
  return fieldsOf(text);
}

}  // namespace json
