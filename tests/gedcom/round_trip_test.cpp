// A tree written as GEDCOM and read back is the same tree: names, honours, dates texts, notes,
// unions and the order of children.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "gedcom/gedcom_write.h"
#include "gedcom/graph.h"
#include "gedcom/tree_doc.h"
#include "tests/gedcom/sample_trees.h"
#include "tests/gedcom/tree_text.h"

namespace {

gedcom::TreeDoc readBack(const std::string& file, std::int64_t* imported = nullptr) {
  auto graph = gedcom::readGedcom(file);
  EXPECT_TRUE(graph);
  if (!graph) return {};
  auto families = gedcom::largestFamilies(*graph, 5);
  EXPECT_FALSE(families.empty());
  if (families.empty()) return {};
  std::int64_t count = 0;
  auto tree = gedcom::treeUnder(*graph, families.front().root, imported ? imported : &count);
  return tree;
}

TEST(GedcomRoundTrip, TheFamilyComesBackTheSame) {
  auto tree = sample::family();
  std::string file = gedcom::writeGedcom(tree, "16 DEC 2026");
  std::int64_t imported = 0;
  auto back = readBack(file, &imported);
  EXPECT_EQ(treeText(back), treeText(tree));
  EXPECT_EQ(back.title, "משפחת כהן");
  EXPECT_EQ(imported, static_cast<std::int64_t>(tree.people.size()));

  // What other programs read: dates in their own records, the Hebrew calendar marked.
  const char* expectedLines[] = {
      "0 HEAD\r\n1 SOUR ZORVANDEL\r\n2 NAME Zorvandel\r\n", "1 GEDC\r\n2 VERS 5.5.1\r\n2 FORM LINEAGE-LINKED\r\n1 CHAR UTF-8\r\n",
      "0 @I1@ INDI\r\n1 NAME אברהם /כהן/ ז\"ל\r\n2 GIVN אברהם\r\n2 SURN כהן\r\n2 NSFX ז\"ל\r\n1 SEX U\r\n1 BIRT\r\n2 DATE @#DHEBREW@ 5660\r\n"
      "1 DEAT\r\n2 DATE @#DHEBREW@ 5745\r\n1 _ZVDATES תר\"ס - תשמ\"ה\r\n1 NOTE רב הקהילה\r\n1 FAMS @F1@\r\n",
      "1 NAME יצחק\r\n2 GIVN יצחק\r\n1 SEX U\r\n1 BIRT\r\n2 DATE 15 MAR 1925\r\n1 DEAT\r\n2 DATE @#DHEBREW@ 22 ADR 5745\r\n",
      "0 @F1@ FAM\r\n1 HUSB @I1@\r\n1 WIFE @I2@\r\n1 CHIL @I3@\r\n1 CHIL @I4@\r\n",
      "0 TRLR\r\n",
  };
  for (const char* expected : expectedLines) EXPECT_NE(file.find(expected), std::string::npos) << expected;
  // Nothing is known of anyone's sex; Rachel's honour is said of a woman, which gives her role,
  // though not a sex that would come back as her own.
  EXPECT_NE(file.find("1 NAME רחל תחי'\r\n2 GIVN רחל\r\n2 NSFX תחי'\r\n1 SEX U\r\n"), std::string::npos);
  EXPECT_NE(file.find("0 @F4@ FAM\r\n1 WIFE @I4@\r\n1 HUSB @I9@\r\n"), std::string::npos);
  EXPECT_EQ(file.find("photo"), std::string::npos);
  for (const auto& p : back.people) EXPECT_EQ(p.sex, "") << p.name << " gained a sex on the way";
}

// The sex a file gave goes back out as SEX and as the couple's roles, and comes back in.
TEST(GedcomRoundTrip, SexAndRolesAsTheFileGaveThem) {
  auto tree = sample::family();
  tree.people[0].sex = "M";  // Abraham
  tree.people[3].sex = "F";  // Rachel, a daughter of the family, married to Yosef
  tree.people[8].sex = "M";  // Yosef
  tree.people[4].sex = "F";  // Rivka, married in to Yitzhak, whose sex is unknown
  std::string file = gedcom::writeGedcom(tree, "1 JAN 2026");
  struct Case {
    const char* family;
    const char* lines;
  };
  const Case cases[] = {
      {"Abraham and Sarah", "0 @F1@ FAM\r\n1 HUSB @I1@\r\n1 WIFE @I2@\r\n"},
      {"Yitzhak and Rivka", "0 @F2@ FAM\r\n1 HUSB @I3@\r\n1 WIFE @I5@\r\n"},
      {"Rachel and Yosef", "0 @F4@ FAM\r\n1 WIFE @I4@\r\n1 HUSB @I9@\r\n"},
      {"Rachel alone", "0 @F5@ FAM\r\n1 WIFE @I4@\r\n1 CHIL"},
      {"Yaakov and Leah, unknown", "0 @F3@ FAM\r\n1 HUSB @I6@\r\n1 WIFE @I8@\r\n"},
  };
  for (const auto& c : cases) EXPECT_NE(file.find(c.lines), std::string::npos) << c.family;
  EXPECT_NE(file.find("0 @I2@ INDI\r\n1 NAME שרה ע\"ה\r\n2 GIVN שרה\r\n2 NSFX ע\"ה\r\n1 SEX U\r\n"), std::string::npos);
  // Each name with its sex, whatever order the people come back in.
  auto sexes = [](const gedcom::TreeDoc& t) {
    std::map<std::string, std::string> out;
    for (const auto& p : t.people) out[p.name] = p.sex;
    return out;
  };
  auto back = readBack(file);
  EXPECT_EQ(sexes(back), sexes(tree));
  auto json = gedcom::treeJson(back, "0123456789abcdef", 1);
  // In the document, after the members the page makes, only where the file gave it.
  auto occurrences = [&](const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = 0; (at = json.find(part, at)) != std::string::npos; ++at) ++n;
    return n;
  };
  EXPECT_EQ(occurrences(R"(],"sex":"M"})"), 2u);
  EXPECT_EQ(occurrences(R"(],"sex":"F"})"), 2u);
  EXPECT_EQ(occurrences(R"("sex")"), 4u);
  auto again = gedcom::treeFromJson(json);
  ASSERT_TRUE(again);
  EXPECT_EQ(sexes(*again), sexes(tree));
}

// Texts that hold "@", long enough to be cut, or looking like pointers come back as they were;
// names are written with their surname only where it can be told.
TEST(GedcomRoundTrip, AtSignsCutsAndNames) {
  gedcom::TreeDoc tree;
  tree.title = "משפחת בן דוד";
  std::string atWall(300, '@');
  auto root = sample::person(tree, "אהרן בן דוד", "", "", "@word@");
  auto spouse = sample::person(tree, "Anna Maria", "", "", atWall);
  auto u = sample::marry(tree, root, spouse);
  auto kid = sample::person(tree, "John Smith Jr.", "", "", "a@@b " + std::string(250, 'x') + "@@" + std::string(250, 'y'));
  auto kid2 = sample::person(tree, "Mary Smith", "ע\"ה", "", "@N1@");
  tree.unions[u].kids = {kid, kid2};
  std::string file = gedcom::writeGedcom(tree, "1 JAN 2026");
  EXPECT_EQ(treeText(readBack(file)), treeText(tree));
  const char* names[] = {"1 NAME אהרן /בן דוד/\r\n2 GIVN אהרן\r\n2 SURN בן דוד\r\n",
                         "1 NAME Anna Maria\r\n2 GIVN Anna Maria\r\n1 SEX",
                         "1 NAME John /Smith/ Jr.\r\n2 GIVN John\r\n2 SURN Smith\r\n2 NSFX Jr.\r\n",
                         "1 NAME Mary /Smith/ ע\"ה\r\n"};
  for (const char* name : names) EXPECT_NE(file.find(name), std::string::npos) << name;
  EXPECT_EQ(file.find("_ZVNAME"), std::string::npos);
  // No line cuts a doubled "@": every text line holds even runs of them.
  std::size_t start = 0;
  for (std::size_t end; (end = file.find("\r\n", start)) != std::string::npos; start = end + 2) {
    std::string line = file.substr(start, end - start);
    std::size_t tag = line.find(' ') + 1, value = line.find(' ', tag);
    std::string name = line.substr(tag, value == std::string::npos ? value : value - tag);
    if (value == std::string::npos || (name != "NOTE" && name != "CONC" && name != "CONT" && name != "_ZVNOTE")) continue;
    std::size_t run = 0;
    for (std::size_t i = value + 1; i <= line.size(); ++i) {
      if (i < line.size() && line[i] == '@') {
        ++run;
        continue;
      }
      EXPECT_EQ(run % 2, 0u) << line;
      run = 0;
    }
  }
}

TEST(GedcomRoundTrip, AGeneratedThousandPeopleComeBackTheSame) {
  for (unsigned seed : {1u, 2u, 3u}) {
    auto tree = sample::generated(1000, seed);
    std::string file = gedcom::writeGedcom(tree, "1 JAN 2026");
    std::int64_t imported = 0;
    auto back = readBack(file, &imported);
    EXPECT_EQ(treeText(back), treeText(tree)) << seed;
    EXPECT_EQ(back.people.size(), tree.people.size()) << seed;
    EXPECT_EQ(imported, 1000) << seed;
    // No line longer than the 255 characters the version allows.
    std::size_t longest = 0, start = 0;
    for (std::size_t end; (end = file.find("\r\n", start)) != std::string::npos; start = end + 2)
      longest = std::max(longest, end - start);
    EXPECT_LE(longest, 255u) << seed;
  }
}

TEST(GedcomRoundTrip, TheStoredDocumentReadsAsTheTreeItHolds) {
  auto tree = sample::generated(300);
  std::string json = gedcom::treeJson(tree, "0123456789abcdef", 1);
  auto back = gedcom::treeFromJson(json);
  ASSERT_TRUE(back);
  EXPECT_EQ(treeText(*back), treeText(tree));
  EXPECT_EQ(back->title, tree.title);

  // A document from a relative may name records that are not there; they are passed over.
  auto broken = gedcom::treeFromJson(
      R"({"root":"r","people":{"r":{"name":"R","unions":["u1","nothing"]},"k":{"name":"K","unions":[]},"x":5},)"
      R"("unions":{"u1":{"a":"r","b":"ghost","kids":["k","gone",7]}}})");
  ASSERT_TRUE(broken);
  EXPECT_EQ(treeText(*broken), "R\n + -\n  K\n");
  EXPECT_FALSE(gedcom::treeFromJson("[1]"));
}

}  // namespace
