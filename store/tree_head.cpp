#include "store/tree_head.h"

#include <unordered_set>

#include "host/json_read.h"
#include "host/json_write.h"

namespace {

constexpr std::size_t kMaxTitle = 200;  // code points

// Code points in `text`, where a byte that is not part of valid UTF-8 counts as one.
std::size_t codePointCount(std::string_view text) {
  auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  std::size_t count = 0, i = 0;
  while (i < text.size()) {
    unsigned char c = byte(i);
    std::size_t need = 1;
    unsigned code = 0, min = 0;
    if (c >= 0xC2 && c <= 0xDF) { need = 2; code = c & 0x1F; min = 0x80; }
    else if (c >= 0xE0 && c <= 0xEF) { need = 3; code = c & 0x0F; min = 0x800; }
    else if (c >= 0xF0 && c <= 0xF4) { need = 4; code = c & 0x07; min = 0x10000; }
    bool valid = i + need <= text.size();
    for (std::size_t k = 1; valid && k < need; ++k) {
      if ((byte(i + k) & 0xC0) != 0x80) valid = false;
      else code = (code << 6) | (byte(i + k) & 0x3F);
    }
    if (need > 1 && (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
      valid = false;
    i += valid ? need : 1;
    ++count;
  }
  return count;
}

// The top-level fields of a document that is exactly one JSON object (or null), with nothing but
// white space after it. Parsed once: a whole document may be 40 MB.
Result<json::Fields> documentFields(std::string_view bytes) {
  const Fail notATree{"הקובץ אינו עץ משפחה"};
  auto length = json::firstValueLength(bytes);  // takes the white space after the value along
  if (!length || *length != bytes.size()) return notATree;
  switch (json::kindOf(bytes)) {
    case json::Kind::Object: return json::Fields(json::membersOf(bytes));
    case json::Kind::Null: return json::Fields();
    default: return notATree;
  }
}

// Keys of a valid JSON object's text; a key written twice is one entry, as when the page reads it.
std::int64_t keyCount(std::string_view objectText) {
  std::unordered_set<std::string> keys;
  for (auto& member : json::membersOf(objectText)) keys.insert(std::move(member.key));
  return static_cast<std::int64_t>(keys.size());
}

}  // namespace

std::string headJson(const TreeHead& head) {
  return json::ObjectWriter()
      .text("id", head.id)
      .text("title", head.title)
      .integer("people", head.people)
      .integer("modified", head.modified)
      .done();
}

Result<TreeHead> headOf(std::string_view bytes) {
  const Fail notATree{"הקובץ אינו עץ משפחה"};
  auto fields = documentFields(bytes);
  if (!fields) return fields.error();
  auto id = fields->text("id");
  auto title = fields->text("title");
  auto modified = fields->integer("modified");  // a fraction, an exponent or a text fails here
  auto people = fields->raw("people");
  if (!id || !title || !modified) return notATree;
  if (!people || json::kindOf(*people) != json::Kind::Object) return notATree;
  if (codePointCount(*title) > kMaxTitle) return Fail{"כותרת ארוכה מדי"};
  return TreeHead{std::move(*id), std::move(*title), keyCount(*people), *modified};
}
