// Fuzz target: any bytes through the GEDCOM reader, the family choice, the tree it builds and the
// writer, as /api/import and /api/export would take them. For every file the reader accepts, the
// tree document of each family offered is valid JSON that keeps every rule of a tree document, and
// the default family written out and read back in is the same tree.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "fuzz/check.h"
#include "gedcom/family_tree.h"
#include "gedcom/gedcom_write.h"
#include "gedcom/graph.h"
#include "gedcom/tree_doc.h"
#include "host/json_read.h"
#include "tests/gedcom/tree_text.h"

namespace {

std::vector<std::string> texts(std::string_view arrayText) {
  std::vector<std::string> out;
  CHECK(json::kindOf(arrayText) == json::Kind::Array);
  for (auto element : json::elementsOf(arrayText)) {
    CHECK(json::kindOf(element) == json::Kind::String);
    out.push_back(json::decodeString(element));
  }
  return out;
}

std::string textOf(const json::Fields& fields, std::string_view key) {
  auto text = fields.text(key);
  CHECK(text);
  return *text;
}

// The rules every reader of a tree document expects: ids that name records, each union listed by
// its family member alone, each family member but the root the child of one union, each spouse of
// one union with nothing of their own, everyone reached from the root once.
void keepsTheRules(const std::string& document) {
  CHECK(json::checkDocument(document));
  auto doc = json::readDocumentObject(document);
  CHECK(doc);
  std::string root = textOf(*doc, "root");
  auto peopleRaw = doc->raw("people"), unionsRaw = doc->raw("unions");
  CHECK(peopleRaw && unionsRaw && json::kindOf(*peopleRaw) == json::Kind::Object);
  struct Person {
    std::vector<std::string> unions;
    int kidIn = 0, spouseIn = 0;
    bool member = false;
  };
  struct Union {
    std::string a, b;
    std::vector<std::string> kids;
    int listed = 0;
  };
  std::unordered_map<std::string, Person> people;
  std::unordered_map<std::string, Union> unions;
  for (const auto& m : json::membersOf(*peopleRaw)) {
    auto record = json::readDocumentObject(m.value);
    CHECK(record && !m.key.empty() && !people.count(m.key));
    for (const char* key : {"name", "honor", "dates", "note", "photo"}) textOf(*record, key);
    people[m.key].unions = texts(record->raw("unions").value_or(""));
  }
  for (const auto& m : json::membersOf(*unionsRaw)) {
    auto record = json::readDocumentObject(m.value);
    CHECK(record && !m.key.empty() && !unions.count(m.key) && !people.count(m.key));
    unions[m.key] = {textOf(*record, "a"), textOf(*record, "b"), texts(record->raw("kids").value_or("")), 0};
  }
  if (root.empty()) {
    CHECK(people.empty() && unions.empty());
    return;
  }
  CHECK(people.count(root));
  for (auto& [id, u] : unions) {
    CHECK(people.count(u.a));
    if (!u.b.empty()) {
      CHECK(people.count(u.b));
      ++people[u.b].spouseIn;
    }
    for (const auto& kid : u.kids) {
      CHECK(people.count(kid));
      ++people[kid].kidIn;
    }
  }
  for (auto& [id, p] : people)
    for (const auto& u : p.unions) {
      CHECK(unions.count(u) && unions[u].a == id);
      ++unions[u].listed;
    }
  for (auto& [id, u] : unions) CHECK(u.listed == 1);
  std::vector<std::string> stack{root};
  std::size_t reached = 0;
  while (!stack.empty()) {
    std::string id = stack.back();
    stack.pop_back();
    Person& p = people[id];
    CHECK(!p.member);  // no cycles, no one reached twice
    p.member = true;
    ++reached;
    CHECK(p.spouseIn == 0 && p.kidIn == (id == root ? 0 : 1));
    for (const auto& u : p.unions) {
      const Union& un = unions[u];
      if (!un.b.empty()) {
        const Person& spouse = people[un.b];
        CHECK(spouse.unions.empty() && spouse.kidIn == 0 && spouse.spouseIn == 1);
        ++reached;
      }
      for (const auto& kid : un.kids) stack.push_back(kid);
    }
  }
  CHECK(reached == people.size());
}

std::string sexes(const gedcom::TreeDoc& tree) {
  std::string out;
  for (const auto& p : tree.people) out += p.sex.empty() ? "-" : p.sex;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto graph = gedcom::readGedcom(bytesOf(data, size));
  if (!graph) return 0;
  auto families = gedcom::largestFamilies(*graph, 5);
  CHECK(!families.empty() || graph->people.empty());
  for (std::size_t f = 0; f < families.size(); ++f) {
    std::int64_t imported = 0;
    auto tree = gedcom::treeUnder(*graph, families[f].root, &imported);
    CHECK(static_cast<std::int64_t>(tree.people.size()) == families[f].cards);
    std::string document = gedcom::treeJson(tree, "0123456789abcdef", 1);
    keepsTheRules(document);
    if (f > 0) continue;
    // The default family out to GEDCOM and in again, and through its stored document.
    auto stored = gedcom::treeFromJson(document);
    CHECK(stored && treeText(*stored) == treeText(tree) && sexes(*stored) == sexes(tree));
    auto again = gedcom::readGedcom(gedcom::writeGedcom(*stored, "1 JAN 2026"));
    CHECK(again && again->damaged == 0 && again->shortened == 0);
    auto againFamilies = gedcom::largestFamilies(*again, 5);
    CHECK(!againFamilies.empty() && againFamilies.front().root == 0);
    std::int64_t againImported = 0;
    auto back = gedcom::treeUnder(*again, 0, &againImported);
    CHECK(treeText(back) == treeText(tree) && sexes(back) == sexes(tree) && back.title == tree.title);
  }
  return 0;
}
