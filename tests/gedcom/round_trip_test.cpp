// A tree written as GEDCOM and read back is the same tree: names, honours, dates texts, notes,
// unions and the order of children.
#include <gtest/gtest.h>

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
      "0 @I1@ INDI\r\n1 NAME אברהם /כהן/ ז\"ל\r\n2 GIVN אברהם\r\n2 SURN כהן\r\n2 NSFX ז\"ל\r\n1 BIRT\r\n2 DATE @#DHEBREW@ 5660\r\n"
      "1 DEAT\r\n2 DATE @#DHEBREW@ 5745\r\n1 _ZVDATES תר\"ס - תשמ\"ה\r\n1 NOTE רב הקהילה\r\n1 FAMS @F1@\r\n",
      "1 NAME יצחק\r\n2 GIVN יצחק\r\n1 BIRT\r\n2 DATE 15 MAR 1925\r\n1 DEAT\r\n2 DATE @#DHEBREW@ 22 ADR 5745\r\n",
      "0 @F1@ FAM\r\n1 HUSB @I1@\r\n1 WIFE @I2@\r\n1 CHIL @I3@\r\n1 CHIL @I4@\r\n",
      "0 TRLR\r\n",
  };
  for (const char* expected : expectedLines) EXPECT_NE(file.find(expected), std::string::npos) << expected;
  EXPECT_EQ(file.find("SEX"), std::string::npos);
  EXPECT_EQ(file.find("photo"), std::string::npos);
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
