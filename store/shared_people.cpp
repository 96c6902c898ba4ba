/*
 * Finds which stored trees share person ids with an incoming file. The request body is read as a
 * list of ids, and then every stored tree is read in full and the keys of its people object are
 * matched against that list. The trees that match go out as heads with a count of the ids they
 * share.
 */
#include "store/shared_people.h"

#include <algorithm>
#include <unordered_set>

#include "host/json_read.h"
#include "host/json_write.h"
#include "platform/platform.h"
#include "store/tree_store.h"

Result<std::vector<std::string>> readPersonIds(std::string_view body) {
  const Fail notATree{"הקובץ אינו עץ משפחה"};
  // The whole body must be valid JSON and an array; an element that is not a string is skipped.
  if (!json::checkDocument(body) || json::kindOf(body) != json::Kind::Array) return notATree;
  std::vector<std::string> ids;
  for (auto element : json::elementsOf(body))
    if (json::kindOf(element) == json::Kind::String) ids.push_back(json::decodeString(element));
  return ids;
}

std::vector<SharedTree> treesSharing(const std::vector<std::string>& personIds) {
  std::unordered_set<std::string> wanted(personIds.begin(), personIds.end());
  std::vector<SharedTree> out;
  // An empty list of ids reads no tree files at all.
  if (wanted.empty()) return out;
  for (auto& head : listTrees()) {  // newest first; the stable sort below keeps that among equals
    auto bytes = platform::readFile(treePath(head.id));
    if (!bytes) continue;  // deleted since it was listed
    auto fields = json::readDocumentObject(*bytes);
    if (!fields) continue;
    auto people = fields->raw("people");
    if (!people || json::kindOf(*people) != json::Kind::Object) continue;
    std::unordered_set<std::string> met;  // a key written twice is one person
    for (auto& member : json::membersOf(*people))
      if (wanted.count(member.key)) met.insert(std::move(member.key));
    if (!met.empty()) out.push_back({head, static_cast<std::int64_t>(met.size())});
  }
  std::stable_sort(out.begin(), out.end(),
                   [](const SharedTree& a, const SharedTree& b) { return a.shared > b.shared; });
  return out;
}

std::string sharedJson(const std::vector<SharedTree>& trees) {
  return jsonArray(trees, [](const SharedTree& tree) { return headWriter(tree.head).integer("shared", tree.shared).done(); });
}
