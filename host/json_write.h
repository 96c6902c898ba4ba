#pragma once
// The host's one JSON form: "<", ">" and "&" as \u003c, \u003e and \u0026, U+2028 and U+2029
// escaped, bytes that are not UTF-8 written as U+FFFD, numbers in the shortest form that reads
// back (with an exponent from 1e21 up and below 1e-6). Records are written field by field in
// their declared order by the caller; `sortKeys` orders the keys of rewritten objects by byte.
#include <cstdint>
#include <string>
#include <string_view>

#include <vector>

#include "host/json_read.h"

namespace json {

// Appends `text` as a quoted JSON string.
void appendString(std::string& out, std::string_view text);
std::string quoted(std::string_view text);

// Appends a number in its shortest form that reads back as the same double.
void appendNumber(std::string& out, double number);
void appendInteger(std::string& out, std::int64_t number);

// Appends a JSON document (one value, white space around it allowed) rewritten in the host's form:
// every number read as a double and written in its shortest form, strings re-escaped, and with
// `sortKeys` the keys of every object sorted by byte, a later duplicate key winning. Keys are put
// in the host's form before they are compared, so two keys that differ only in bytes that are not
// UTF-8 are one key. The members of `replace` (values already in the host's form) take the place
// of the top-level object's members of the same keys. One pass over the text whatever its depth.
// False when the text is not one JSON value or a number does not fit a double.
bool appendRewritten(std::string& out, std::string_view raw, bool sortKeys,
                     const std::vector<Member>& replace = {});

// Rewrites valid raw JSON text compactly, keeping key order and number literals as written.
std::string compact(std::string_view raw);
// The same, laid out with `indent` per level, the first line at `depth` levels.
std::string indented(std::string_view raw, std::string_view indent, int depth);

// Builds one JSON object field by field, in the order the fields are added.
class ObjectWriter {
 public:
  ObjectWriter& text(std::string_view key, std::string_view value);
  ObjectWriter& number(std::string_view key, double value);
  ObjectWriter& integer(std::string_view key, std::int64_t value);
  ObjectWriter& boolean(std::string_view key, bool value);
  ObjectWriter& raw(std::string_view key, std::string_view jsonText);  // already in the host's form
  std::string done();

 private:
  void key(std::string_view key);
  std::string out_ = "{";
};

}  // namespace json
