#include "store/tree_head.h"

#include <unordered_set>

#include "host/json_read.h"
#include "host/json_write.h"
#include "host/utf8.h"

namespace {

constexpr std::size_t kMaxTitle = 200;  // code points

// Code points in `text`, where a byte that is not part of valid UTF-8 counts as one.
std::size_t codePointCount(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); i += decodeUtf8(text, i).length) ++count;
  return count;
}

// Keys of an object from where the scan found them; a key written twice is one entry, as when the
// page reads it. Keys without escapes, nearly always all of them, are compared as written.
std::int64_t keyCount(std::string_view text, const std::vector<json::KeySpan>& spans) {
  bool escaped = false;
  for (const auto& k : spans)
    if (text.substr(k.key, k.keyEnd - k.key).find('\\') != std::string_view::npos) escaped = true;
  if (!escaped) {
    std::unordered_set<std::string_view> keys(spans.size());
    for (const auto& k : spans) keys.insert(text.substr(k.key, k.keyEnd - k.key));
    return static_cast<std::int64_t>(keys.size());
  }
  std::unordered_set<std::string> keys(spans.size());
  for (const auto& k : spans) keys.insert(json::decodeString(text.substr(k.key, k.keyEnd - k.key)));
  return static_cast<std::int64_t>(keys.size());
}

// The keys of the member whose value is exactly this text, as the scan noted them.
const std::vector<json::KeySpan>& keysOfValue(const json::Outline& outline, std::string_view text,
                                               std::string_view value) {
  static const std::vector<json::KeySpan> none;
  for (std::size_t i = outline.members.size(); i-- > 0;)
    if (text.data() + outline.members[i].value == value.data()) return outline.keysOf[i];
  return none;
}

}  // namespace

json::ObjectWriter headWriter(const TreeHead& head) {
  json::ObjectWriter writer;
  writer.text("id", head.id).text("title", head.title).integer("people", head.people).integer("modified", head.modified);
  return writer;
}

std::string headJson(const TreeHead& head) { return headWriter(head).done(); }

std::string headsJson(const std::vector<TreeHead>& heads) { return jsonArray(heads, headJson); }

Result<TreeHead> headOf(std::string_view bytes) {
  const Fail notATree{"הקובץ אינו עץ משפחה"};
  json::Outline outline;
  auto fields = json::readDocumentObject(bytes, &outline);
  if (!fields) return notATree;
  auto id = fields->text("id");
  auto title = fields->text("title");
  auto modified = fields->integer("modified");  // a fraction, an exponent or a text fails here
  auto people = fields->raw("people");
  if (!id || !title || !modified) return notATree;
  if (!people || json::kindOf(*people) != json::Kind::Object) return notATree;
  if (codePointCount(*title) > kMaxTitle) return Fail{"כותרת ארוכה מדי"};
  return TreeHead{std::move(*id), std::move(*title), keyCount(bytes, keysOfValue(outline, bytes, *people)), *modified};
}
