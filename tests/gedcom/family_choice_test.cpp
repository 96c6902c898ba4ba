// The family choice of a tree made from a GEDCOM file: the file kept beside the tree (and deleted,
// restored and purged with it), the families and people offered, a tree replaced by another family
// or by the family of any one person, and how many of the file's people a tree leaves out.
#include "gedcom/family_choice_routes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>

#include "gedcom/tree_doc.h"
#include "host/json_read.h"
#include "store/clock.h"
#include "store/deleted_trees.h"
#include "store/store_routes.h"
#include "store/tree_store.h"
#include "store/tree_versions.h"
#include "tests/gedcom/tree_text.h"
#include "tests/store/store_home.h"

namespace fs = std::filesystem;

namespace {

// The Levi family of six, with Reuven's wife and son in the second and third generations, and the
// Cohen family of three: nine people.
const std::string kFile =
    "0 HEAD\n1 CHAR UTF-8\n"
    "0 @L1@ INDI\n1 NAME יעקב /לוי/\n0 @L2@ INDI\n1 NAME לאה\n"
    "0 @L3@ INDI\n1 NAME ראובן /לוי/\n1 BIRT\n2 DATE 1901\n0 @L4@ INDI\n1 NAME שמעון /לוי/\n"
    "0 @C1@ INDI\n1 NAME Avraham /Cohen/\n0 @C2@ INDI\n1 NAME מרים\n0 @C3@ INDI\n1 NAME דִּינָה /כהן/\n"
    "0 @L5@ INDI\n1 NAME חנוך /לוי/\n0 @L6@ INDI\n1 NAME בלהה\n"
    "0 @FL@ FAM\n1 HUSB @L1@\n1 WIFE @L2@\n1 CHIL @L3@\n1 CHIL @L4@\n"
    "0 @FC@ FAM\n1 HUSB @C1@\n1 WIFE @C2@\n1 CHIL @C3@\n"
    "0 @FR@ FAM\n1 HUSB @L3@\n1 WIFE @L6@\n1 CHIL @L5@\n0 TRLR\n";

class FamilyChoice : public ::testing::Test {
 protected:
  std::string import(const std::string& file = kFile) {
    Reply reply = home_.post(routeImport, file);
    EXPECT_EQ(reply.status, 200) << reply.body;
    return text(reply.body, "id");
  }
  Reply ask(Result<Reply> (*route)(App&, const Request&), const std::string& id, const std::string& family = "") {
    return home_.post(route, "{\"id\":\"" + id + "\",\"family\":\"" + family + "\"}");
  }
  static std::string raw(const std::string& body, const char* key) {
    auto fields = json::readDocumentObject(body);
    auto value = fields ? fields->raw(key) : std::nullopt;
    return value ? std::string(*value) : "";
  }
  static std::string text(const std::string& body, const char* key) { return json::decodeString(raw(body, key)); }
  std::string stored(const std::string& id) const { return StoreHome::read(treePath(id)); }
  std::string storedText(const std::string& id) const {
    auto tree = gedcom::treeFromJson(stored(id));
    return tree ? treeText(*tree) : "";
  }
  fs::path kept(const std::string& id) const { return home_.trees() / (id + ".ged"); }
  fs::path deleted() const { return home_.path() / ".local/share/Zorvandel/deleted"; }

  StoreHome home_;
};

TEST_F(FamilyChoice, ImportKeepsTheFileAndOffersItsFamiliesAndPeople) {
  std::string id = import();
  EXPECT_EQ(StoreHome::read(kept(id)), kFile);  // the bytes as sent
  EXPECT_EQ(text(stored(id), "gedcomFamily"), "L1");
  EXPECT_EQ(ask(gedcom::routeGedcomKept, id).body, "{\"kept\":true}\n");

  Reply families = ask(gedcom::routeGedcomFamilies, id);
  ASSERT_EQ(families.status, 200) << families.body;
  EXPECT_EQ(text(families.body, "family"), "L1");
  EXPECT_EQ(raw(families.body, "families"),
            "[{\"key\":\"L1\",\"name\":\"יעקב לוי + לאה\",\"people\":6,\"cards\":6},"
            "{\"key\":\"C1\",\"name\":\"Avraham Cohen + מרים\",\"people\":3,\"cards\":3}]");
  std::string people = raw(families.body, "people");
  EXPECT_EQ(json::elementsOf(people).size(), 9u);
  EXPECT_EQ(std::string(json::elementsOf(people)[2]),
            "{\"key\":\"L3\",\"name\":\"ראובן לוי\",\"honor\":\"\",\"dates\":\"1901\"}");
}

TEST_F(FamilyChoice, AnotherFamilyOrAnyPersonReplacesTheTreeAndKeepsTheOldOneAsAVersion) {
  std::string id = import();
  std::string before = stored(id);

  Reply cohen = ask(gedcom::routeGedcomFamily, id, "C1");
  ASSERT_EQ(cohen.status, 200) << cohen.body;
  EXPECT_EQ(stored(id), raw(cohen.body, "tree"));  // the same tree, now Cohen's
  EXPECT_EQ(text(stored(id), "id"), id);
  EXPECT_EQ(storedText(id), "Avraham Cohen\n + מרים\n  דִּינָה כהן\n");
  EXPECT_EQ(text(stored(id), "gedcomFamily"), "C1");
  EXPECT_EQ(raw(cohen.body, "imported"), "3");
  EXPECT_EQ(raw(cohen.body, "left"), "6");
  EXPECT_EQ(listTrees().size(), 1u);
  auto versions = listVersions(id);
  ASSERT_EQ(versions.size(), 1u);  // at once, whatever the hour
  EXPECT_EQ(*readVersion(id, versions[0].time), before);

  // Reuven is no top ancestor: his family is him, his wife and their son.
  Reply reuven = ask(gedcom::routeGedcomFamily, id, "L3");
  ASSERT_EQ(reuven.status, 200) << reuven.body;
  EXPECT_EQ(storedText(id), "ראובן לוי (1901)\n + בלהה\n  חנוך לוי\n");
  EXPECT_EQ(text(ask(gedcom::routeGedcomFamilies, id).body, "family"), "L3");
  EXPECT_EQ(listVersions(id).size(), 2u);

  struct Case {
    std::string id, family;
    const char* text;
  };
  const Case refused[] = {
      {id, "NOBODY", "המשפחה לא נמצאה בקובץ"},
      {id, "", "המשפחה לא נמצאה בקובץ"},
      {"../../etc/passwd", "L1", "העץ לא נמצא"},
      {"00000000000000a1", "L1", "העץ לא נמצא"},
  };
  for (const auto& c : refused) {
    Reply reply = ask(gedcom::routeGedcomFamily, c.id, c.family);
    EXPECT_EQ(reply.body, std::string(c.text) + "\n") << c.id << " " << c.family;
  }
  EXPECT_EQ(storedText(id), "ראובן לוי (1901)\n + בלהה\n  חנוך לוי\n");  // untouched by a refusal
}

// A tree not made from a GEDCOM file (or whose file is gone) is told so, and has nothing to count.
TEST_F(FamilyChoice, WithoutAKeptFile) {
  const std::string id = "0123456789abcdef";
  StoreHome::write(treePath(id), "{\"id\":\"" + id + "\",\"title\":\"t\",\"people\":{\"a\":{}},\"modified\":1}");
  EXPECT_EQ(ask(gedcom::routeGedcomKept, id).body, "{\"kept\":false}\n");
  EXPECT_EQ(ask(gedcom::routeGedcomOutside, id).body, "{\"people\":0,\"outside\":0}\n");
  const char* gone = "קובץ ה-GEDCOM שממנו נבנה העץ לא נשמר בתוכנה. אפשר לפתוח אותו שוב מהמסך הראשי.\n";
  EXPECT_EQ(ask(gedcom::routeGedcomFamilies, id).body, gone);
  EXPECT_EQ(ask(gedcom::routeGedcomFamily, id, "L1").body, gone);
  EXPECT_EQ(ask(gedcom::routeGedcomKept, "ABC").body, "העץ לא נמצא\n");
}

// The people of the file not in the tree as it stands: a person the user removed is out, a person
// drawn twice (a cousin who married a cousin) counts once, and a person still there under either
// entry is in.
TEST_F(FamilyChoice, ExportCountsTheFilesPeopleNotInTheTree) {
  // A's house: A2 is a child of A and also the wife of her nephew G. C's family is apart.
  const std::string file =
      "0 HEAD\n0 @A@ INDI\n1 NAME A\n0 @A1@ INDI\n1 NAME A1\n0 @A2@ INDI\n1 NAME A2\n"
      "0 @B1@ INDI\n1 NAME B1\n0 @G@ INDI\n1 NAME G\n0 @C@ INDI\n1 NAME C\n0 @C1@ INDI\n1 NAME C1\n"
      "0 @FA@ FAM\n1 HUSB @A@\n1 CHIL @A1@\n1 CHIL @A2@\n"
      "0 @F1@ FAM\n1 HUSB @A1@\n1 WIFE @B1@\n1 CHIL @G@\n0 @F3@ FAM\n1 HUSB @G@\n1 WIFE @A2@\n"
      "0 @FC@ FAM\n1 HUSB @C@\n1 CHIL @C1@\n0 TRLR\n";
  std::string id = import(file);
  EXPECT_EQ(ask(gedcom::routeGedcomOutside, id).body, "{\"people\":7,\"outside\":2}\n");

  // The user's edits, made to the stored text as the page would save them: each id of an entry
  // named `name` taken away (the person deleted), or only the first of them.
  auto removeEntries = [&](const std::string& name, bool onlyFirst) {
    std::string doc = stored(id);
    std::regex entry("\"(g[0-9a-z]+)\":\\{\"name\":\"" + name + "\"");
    int removed = 0;
    for (std::smatch m; std::regex_search(doc, m, entry);) {
      doc.replace(m.position(1), m.length(1), "x" + m.str(1));  // no longer an id the file's drawing gives
      ++removed;
      if (onlyFirst) break;
    }
    ASSERT_GT(removed, 0) << name;
    ASSERT_TRUE(saveTree(doc));
  };
  removeEntries("A2", true);  // A2 still stands as G's wife, or as A's daughter
  EXPECT_EQ(ask(gedcom::routeGedcomOutside, id).body, "{\"people\":7,\"outside\":2}\n");
  removeEntries("A2", false);
  EXPECT_EQ(ask(gedcom::routeGedcomOutside, id).body, "{\"people\":7,\"outside\":3}\n");
  removeEntries("B1", false);
  EXPECT_EQ(ask(gedcom::routeGedcomOutside, id).body, "{\"people\":7,\"outside\":4}\n");

  // After another family took the tree's place, its own people count.
  ASSERT_EQ(ask(gedcom::routeGedcomFamily, id, "C").status, 200);
  EXPECT_EQ(ask(gedcom::routeGedcomOutside, id).body, "{\"people\":7,\"outside\":5}\n");
}

TEST_F(FamilyChoice, TheKeptFileIsDeletedRestoredAndPurgedWithItsTree) {
  std::string id = import();
  std::int64_t now = storeNow();
  ASSERT_TRUE(deleteTree(id, now));
  EXPECT_FALSE(fs::exists(kept(id)));
  EXPECT_EQ(StoreHome::names(deleted()),
            (std::vector<std::string>{id + "-" + std::to_string(now) + ".ged", id + "-" + std::to_string(now) + ".json"}));
  EXPECT_EQ(listDeleted(now).size(), 1u);  // the kept file is no deleted tree of its own
  ASSERT_TRUE(restoreDeleted(id, now));
  EXPECT_EQ(StoreHome::read(kept(id)), kFile);
  EXPECT_EQ(ask(gedcom::routeGedcomKept, id).body, "{\"kept\":true}\n");
  EXPECT_EQ(listTrees().size(), 1u);  // nor a tree

  ASSERT_TRUE(deleteTree(id, now + 1));
  ASSERT_TRUE(purgeDeleted(id, now + 1));
  EXPECT_TRUE(StoreHome::names(deleted()).empty());

  // Expired with its tree; and kept files that lost their tree (a crash between two steps) go at
  // start-up, in either folder, while names not ours stay.
  std::string second = import();
  ASSERT_TRUE(deleteTree(second, now + 2));
  std::string third = import();
  StoreHome::write(home_.trees() / "00000000000000a1.ged", "orphan");
  StoreHome::write(deleted() / "00000000000000a2-5.ged", "orphan");
  StoreHome::write(home_.trees() / "notes.ged", "not ours");
  purgeExpired(now + 2 + kDeletedKeptMs);
  EXPECT_TRUE(StoreHome::names(deleted()).empty());
  EXPECT_EQ(StoreHome::names(home_.trees()), (std::vector<std::string>{third + ".ged", third + ".json", "notes.ged"}));
}

}  // namespace
