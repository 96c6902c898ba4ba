#pragma once
// Reading request bodies and stored documents.
//
// A small object is the first JSON value of a body; whatever follows it is ignored. Its keys match
// ignoring ASCII letter case and the last occurrence wins. A whole document is exactly one JSON value
// with only white space around it. Nesting deeper than 10,000 levels is refused like invalid JSON.
// The grammar and its allowances are those of json_scan.h.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/json_scan.h"
#include "host/result.h"

namespace json {

// Length in bytes of the first JSON value of `text` (leading white space included), or the
// reader's description of why there is none.
Result<std::size_t> firstValueLength(std::string_view text);

// Succeeds when `text` is exactly one JSON value with only white space around it.
Status checkDocument(std::string_view text);

// One member of an object: its key decoded, its value as the raw JSON text it was written with.
struct Member {
  std::string key;
  std::string_view value;
};

// The members of a valid JSON object's text, in the order written (duplicates kept).
std::vector<Member> membersOf(std::string_view objectText);

// The elements of a valid JSON array's text, in order.
std::vector<std::string_view> elementsOf(std::string_view arrayText);

// The kind of a valid JSON value's raw text.
enum class Kind { Null, Boolean, Number, String, Array, Object };
Kind kindOf(std::string_view valueText);

// Decodes a valid JSON string literal. Bytes that are not UTF-8 are kept as they are; an escaped
// half of a surrogate pair without its other half becomes U+FFFD.
std::string decodeString(std::string_view stringText);

// `text` with every byte that is not part of valid UTF-8 replaced by U+FFFD, as the writer does.
std::string validUtf8(std::string text);

// A valid JSON number literal as a double, correctly rounded. A value too small for a double is
// zero of the same sign; one too large fails.
Result<double> readDouble(std::string_view numberText);

// The fields of one object, looked up by name ignoring ASCII case; the last occurrence wins.
class Fields {
 public:
  explicit Fields(std::vector<Member> members = {}) : members_(std::move(members)) {}

  // The raw value text of the key, or nothing when the key is absent.
  std::optional<std::string_view> raw(std::string_view key) const;
  // Text of a string field; "" when absent or null; a failure for any other kind of value.
  Result<std::string> text(std::string_view key) const;
  // A number field; 0 when absent or null; a failure for any other kind of value.
  Result<double> number(std::string_view key) const;
  // An integer field written without fraction or exponent that fits in 64 bits; 0 when absent or null.
  Result<std::int64_t> integer(std::string_view key) const;

 private:
  std::vector<Member> members_;
};

// Reads the small object at the start of `body` (what was read of the body within its limit).
// null reads as an object with no fields. The failure text is the reader's own description.
Result<Fields> readSmallObject(std::string_view body);

// Reads a whole document that must be one JSON object (or null) and returns its top-level fields.
// With `outline`, the one pass over the text also notes where the keys one level down stand.
Result<Fields> readDocumentObject(std::string_view text, Outline* outline = nullptr);

}  // namespace json
