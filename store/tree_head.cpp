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

// Keys of a valid JSON object's text; a key written twice is one entry, as when the page reads it.
std::int64_t keyCount(std::string_view objectText) {
  std::unordered_set<std::string> keys;
  for (auto& member : json::membersOf(objectText)) keys.insert(std::move(member.key));
  return static_cast<std::int64_t>(keys.size());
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
  auto fields = json::readDocumentObject(bytes);
  if (!fields) return notATree;
  auto id = fields->text("id");
  auto title = fields->text("title");
  auto modified = fields->integer("modified");  // a fraction, an exponent or a text fails here
  auto people = fields->raw("people");
  if (!id || !title || !modified) return notATree;
  if (!people || json::kindOf(*people) != json::Kind::Object) return notATree;
  if (codePointCount(*title) > kMaxTitle) return Fail{"כותרת ארוכה מדי"};
  return TreeHead{std::move(*id), std::move(*title), keyCount(*people), *modified};
}
