/*
 * Turns a TreeDoc into the page's tree document and reads such a document back into a TreeDoc.
 * treeJson derives every id from an index through idOf: people first, then unions numbered after
 * them, so no id table is needed. treeFromJson builds fresh indices from whatever ids a stored
 * document used. It takes the root first so that it lands at index 0, where treeJson names the
 * root. Records are found by scanning the JSON text with the json reader, and ids or records that
 * do not resolve are dropped rather than failing the read.
 */
#include "gedcom/tree_doc.h"

#include <unordered_map>

#include "host/json_read.h"
#include "host/json_write.h"

namespace gedcom {
namespace {

}  // namespace

// Short lowercase ids in base 36, one counter for people and unions, so no two records share one.
std::string idOf(std::uint32_t n) {
  static constexpr char kDigits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::string out;
  // Counting from one makes index 0 "g1". Index 35 becomes 36, whose digits come out least
  // significant first, "0" then "1", each inserted at the front, giving "g10".
  ++n;
  while (n) {
    out.insert(out.begin(), kDigits[n % 36]);
    n /= 36;
  }
  return "g" + out;
}

namespace {

// A missing, null or non-string value, and so a failed Result, all read as empty text.
std::string textOf(const json::Fields& fields, std::string_view key) {
  auto text = fields.text(key);
  return text ? *text : "";
}

// No key, or a value that is not an object, gives an empty member list.
std::vector<json::Member> objectMembers(const json::Fields& fields, std::string_view key) {
  auto raw = fields.raw(key);
  if (!raw || json::kindOf(*raw) != json::Kind::Object) return {};
  return json::membersOf(*raw);
}

// Only string elements are kept, decoded, so a list of ids passes over stray numbers or nulls.
std::vector<std::string> textList(const json::Fields& fields, std::string_view key) {
  std::vector<std::string> out;
  auto raw = fields.raw(key);
  if (!raw || json::kindOf(*raw) != json::Kind::Array) return out;
  for (auto element : json::elementsOf(*raw))
    if (json::kindOf(element) == json::Kind::String) out.push_back(json::decodeString(element));
  return out;
}

}  // namespace

std::string treeJson(const TreeDoc& tree, std::string_view id, std::int64_t modified) {
  // Unions are numbered after the people: with three people the first union's id is idOf(3), "g4",
  // so person and union ids never collide.
  const std::uint32_t unionBase = static_cast<std::uint32_t>(tree.people.size());
  std::string show = json::ObjectWriter()
                         .boolean("dates", true)
                         .boolean("photos", true)
                         .boolean("notes", false)
                         .boolean("compact", true)
                         .boolean("stats", true)
                         .boolean("spouses", true)
                         .done();
  // The head, then the people and unions written straight after it into the same text: a tree of
  // hundreds of thousands of people is never held twice, nor copied as its text grows.
  std::string out = json::ObjectWriter()
                        .integer("v", 1)
                        .text("id", id)
                        .text("title", tree.title)
                        .text("subtitle", "")
                        .integer("modified", modified)
                        .text("style", "scroll")
                        .text("layout", "down")
                        .raw("show", show)
                        .text("root", tree.people.empty() ? "" : idOf(0))
                        .done();
  out.pop_back();  // the head's closing brace: the document goes on
  // A rough estimate of the final length, from per-record allowances for keys and punctuation, so
  // one reserve covers most of the growth.
  std::size_t size = out.size() + 40;
  for (const TreePerson& who : tree.people)
    size += who.name.size() + who.honor.size() + who.dates.size() + who.note.size() + 100 + who.unions.size() * 12;
  for (const TreeUnion& union_ : tree.unions) size += 50 + union_.kids.size() * 12;
  out.reserve(size);

  out += ",\"people\":{";
  // Person p's id is idOf(p), so the first person is the one the head names as root.
  for (std::uint32_t p = 0; p < tree.people.size(); ++p) {
    const TreePerson& who = tree.people[p];
    std::string unions = "[";
    // The text is still just "[" until an id has been added, so the comma goes before every id but
    // the first.
    for (std::uint32_t u : who.unions) unions += (unions.size() > 1 ? "," : "") + json::quoted(idOf(unionBase + u));
    unions += "]";
    json::ObjectWriter record;
    record.text("name", who.name)
        .text("honor", who.honor)
        .text("dates", who.dates)
        .text("note", who.note)
        .text("photo", "")
        .raw("unions", unions);
    // The sex only as a file gave it: the page neither shows nor asks for one.
    if (!who.sex.empty()) record.text("sex", who.sex);
    if (p) out += ',';
    json::appendString(out, idOf(p));
    out += ':';
    out += record.done();
  }
  out += "},\"unions\":{";
  for (std::uint32_t u = 0; u < tree.unions.size(); ++u) {
    const TreeUnion& union_ = tree.unions[u];
    std::string kids = "[";
    for (std::uint32_t k : union_.kids) kids += (kids.size() > 1 ? "," : "") + json::quoted(idOf(k));
    kids += "]";
    if (u) out += ',';
    json::appendString(out, idOf(unionBase + u));
    out += ':';
    // A union whose b is kNobody writes an empty b. treeFromJson leaves b at its default unless
    // the id names a known person.
    out += json::ObjectWriter()
               .text("a", idOf(union_.a))
               .text("b", union_.b == kNobody ? "" : idOf(union_.b))
               .raw("kids", kids)
               .done();
  }
  // Closes the unions object and then the document whose head brace was removed above.
  out += "}}";
  return out;
}

Result<TreeDoc> treeFromJson(std::string_view text) {
  auto doc = json::readDocumentObject(text);
  // Anything that is not an object document fails with a fixed message; a null document reads as
  // an object with no members and gives an empty tree.
  if (!doc) return Fail{"הקובץ אינו עץ משפחה"};
  TreeDoc tree;
  tree.title = textOf(*doc, "title");
  std::string root = textOf(*doc, "root");
  auto people = objectMembers(*doc, "people");
  auto unions = objectMembers(*doc, "unions");

  // The last record under a key wins, as in any JSON reader.
  std::unordered_map<std::string, std::size_t> personAt, unionAt;
  // Only object records are entered here.
  for (std::size_t i = 0; i < people.size(); ++i)
    if (json::kindOf(people[i].value) == json::Kind::Object) personAt[people[i].key] = i;
  for (std::size_t i = 0; i < unions.size(); ++i)
    if (json::kindOf(unions[i].value) == json::Kind::Object) unionAt[unions[i].key] = i;

  std::unordered_map<std::string, std::uint32_t> index;
  std::vector<json::Fields> fields;
  // Adds the person under key unless it is already taken or has no entry. fields keeps each parsed
  // record at the same index as tree.people, so the union pass below can read its "unions" list.
  auto take = [&](const std::string& key) {
    if (index.count(key) || !personAt.count(key)) return;
    // A record that fails to read still becomes a person, with every field empty.
    auto record = json::readDocumentObject(people[personAt[key]].value);
    index[key] = static_cast<std::uint32_t>(tree.people.size());
    fields.push_back(record ? *record : json::Fields{});
    const json::Fields& f = fields.back();
    std::string sex = textOf(f, "sex");
    // Any value other than exactly "M" or "F" is dropped, so treeJson writes no sex for that
    // person.
    if (sex != "M" && sex != "F") sex.clear();
    tree.people.push_back({textOf(f, "name"), textOf(f, "honor"), textOf(f, "dates"), textOf(f, "note"), {}, sex,
                           textOf(f, "photo")});
  };
  // The root goes first so it gets index 0 and stays the root when written back; an unknown root
  // takes nothing.
  take(root);
  for (std::size_t i = 0; i < people.size(); ++i)
    if (personAt[people[i].key] == i) take(people[i].key);

  // Each union goes to the first person, in index order, whose list names it; that person becomes
  // a, and later lists naming the same union skip it.
  std::unordered_map<std::string, bool> unionTaken;
  for (std::uint32_t p = 0; p < tree.people.size(); ++p) {
    for (const std::string& unionId : textList(fields[p], "unions")) {
      if (!unionAt.count(unionId) || unionTaken[unionId]) continue;
      unionTaken[unionId] = true;
      auto record = json::readDocumentObject(unions[unionAt[unionId]].value);
      // The union is marked taken even when its record fails to read, so it is tried only once.
      if (!record) continue;
      TreeUnion u;
      u.a = p;
      std::string b = textOf(*record, "b");
      // b is set only for a known person other than a; otherwise it keeps its default.
      if (index.count(b) && index[b] != p) u.b = index[b];
      for (const std::string& kid : textList(*record, "kids"))
        if (index.count(kid)) u.kids.push_back(index[kid]);
      // The union's index is its position in tree.unions, recorded on a before the push.
      tree.people[p].unions.push_back(static_cast<std::uint32_t>(tree.unions.size()));
      tree.unions.push_back(std::move(u));
    }
  }
  return tree;
}

}  // namespace gedcom
