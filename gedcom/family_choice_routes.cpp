#include "gedcom/family_choice_routes.h"

#include <charconv>
#include <string>
#include <unordered_set>
#include <vector>

#include "gedcom/gedcom_routes.h"
#include "gedcom/graph.h"
#include "gedcom/tree_doc.h"
#include "host/json_read.h"
#include "host/json_write.h"
#include "platform/platform.h"
#include "store/clock.h"
#include "store/kept_gedcom.h"
#include "store/tree_head.h"
#include "store/tree_id.h"
#include "store/tree_store.h"

namespace gedcom {
namespace {

const Fail kNoTree{"העץ לא נמצא"};

struct Asked {
  std::string id;
  std::string family;
};

Asked askedIn(const Request& request) {
  auto fields = json::readSmallObject(request.body);
  if (!fields) return {};
  Asked asked;
  if (auto id = fields->text("id")) asked.id = *id;
  if (auto family = fields->text("family")) asked.family = *family;
  return asked;
}

// What the choice needs of the stored tree: the family it was drawn as, and its people's ids.
struct Drawn {
  std::string family;
  std::unordered_set<std::string> ids;
};

Result<Drawn> drawnTree(std::string_view id) {
  auto bytes = platform::readFile(treePath(id));
  if (!bytes) return kNoTree;
  auto doc = json::readDocumentObject(*bytes);
  if (!doc) return Fail{"הקובץ אינו עץ משפחה"};
  Drawn drawn;
  if (auto family = doc->text(kFamilyMember)) drawn.family = *family;
  if (auto people = doc->raw("people"); people && json::kindOf(*people) == json::Kind::Object)
    for (auto& member : json::membersOf(*people)) drawn.ids.insert(std::move(member.key));
  return drawn;
}

// The person whose record has `key`: the last of that key, as import takes it; kNobody for none.
std::uint32_t personWithKey(const Graph& graph, std::string_view key) {
  std::uint32_t found = kNobody;
  for (std::uint32_t p = 0; p < graph.people.size(); ++p)
    if (graph.people[p].key == key) found = p;
  return found;
}

// Everyone in the file, in its order, as the page's search reads them.
std::string peopleJson(const Graph& graph) {
  return jsonArray(graph.people, [](const Individual& who) {
    return json::ObjectWriter().text("key", who.key).text("name", who.name).text("honor", who.honor).text("dates", who.dates).done();
  });
}

}  // namespace

std::string withFamilyMember(std::string document, std::string_view key) {
  if (document.empty() || document.back() != '}') return document;
  document.pop_back();
  document += ',' + json::quoted(kFamilyMember) + ':' + json::quoted(key) + '}';
  return document;
}

Result<Reply> routeGedcomKept(App&, const Request& request) {
  Asked asked = askedIn(request);
  if (!isTreeId(asked.id)) return kNoTree;
  return jsonReply(json::ObjectWriter().boolean("kept", hasKeptGedcom(asked.id)).done());
}

Result<Reply> routeGedcomFamilies(App&, const Request& request) {
  Asked asked = askedIn(request);
  if (!isTreeId(asked.id)) return kNoTree;
  auto drawn = drawnTree(asked.id);
  if (!drawn) return drawn.error();
  auto bytes = keptGedcom(asked.id);
  if (!bytes) return bytes.error();
  auto graph = readGedcom(*bytes);
  if (!graph) return graph.error();
  return jsonReply(json::ObjectWriter()
                       .text("family", drawn->family)
                       .raw("families", familiesJson(largestFamilies(*graph, kFamiliesOffered)))
                       .raw("people", peopleJson(*graph))
                       .done());
}

Result<Reply> routeGedcomFamily(App&, const Request& request) {
  Asked asked = askedIn(request);
  if (!isTreeId(asked.id)) return kNoTree;
  if (!platform::readFile(treePath(asked.id))) return kNoTree;
  if (asked.family.empty()) return Fail{"המשפחה לא נמצאה בקובץ"};
  auto bytes = keptGedcom(asked.id);
  if (!bytes) return bytes.error();
  std::int64_t now = storeNow();
  auto imported = importGedcom(*bytes, asked.family, asked.id, now);
  if (!imported) return imported.error();
  // The tree it replaces becomes an earlier version at once, whatever the hour: a whole family is
  // too much to lose to the hourly rule.
  auto head = saveTree(imported->document, now, Keep::Always);
  if (!head) return head.error();
  json::ObjectWriter reply;
  reply.raw("tree", imported->document);
  importedFields(reply, *imported).raw("photos", imported->photos);
  return jsonReply(reply.done());
}

Result<Reply> routeGedcomOutside(App&, const Request& request) {
  Asked asked = askedIn(request);
  if (!isTreeId(asked.id)) return kNoTree;
  const std::string untold = json::ObjectWriter().integer("people", 0).integer("outside", 0).done();
  if (!hasKeptGedcom(asked.id)) return jsonReply(untold);
  auto drawn = drawnTree(asked.id);
  if (!drawn) return drawn.error();
  auto bytes = keptGedcom(asked.id);
  if (!bytes) return jsonReply(untold);
  auto graph = readGedcom(*bytes);
  if (!graph) return jsonReply(untold);
  std::uint32_t root = personWithKey(*graph, drawn->family);
  if (root == kNobody) return jsonReply(untold);
  // The tree is drawn again as import drew it, each person's picture name standing in for their
  // place in the file: the drawing copies it onto every entry made of that person, married-in
  // copies included, and the entry at index i has the id idOf(i). The people of the file that the
  // tree still holds under those ids are in it, however the user has edited them since.
  // The graph holds its texts as views, so the markers live here for as long as it is read.
  std::vector<std::string> markers(graph->people.size());
  for (std::uint32_t p = 0; p < graph->people.size(); ++p) {
    markers[p] = std::to_string(p);
    graph->people[p].photo = markers[p];
  }
  std::int64_t placed = 0;
  TreeDoc tree = treeUnder(*graph, root, &placed);
  std::vector<bool> inTree(graph->people.size(), false);
  std::int64_t inside = 0;
  for (std::uint32_t i = 0; i < tree.people.size(); ++i) {
    if (!drawn->ids.count(idOf(i))) continue;
    const std::string& marker = tree.people[i].photo;
    std::uint32_t p = kNobody;
    std::from_chars(marker.data(), marker.data() + marker.size(), p);
    if (p < inTree.size() && !inTree[p]) inTree[p] = true, ++inside;
  }
  std::int64_t everyone = static_cast<std::int64_t>(graph->people.size());
  return jsonReply(json::ObjectWriter().integer("people", everyone).integer("outside", everyone - inside).done());
}

}  // namespace gedcom
