#include "gedcom/family_tree.h"

#include <gtest/gtest.h>

#include <string>

#include "gedcom/graph.h"
#include "gedcom/tree_doc.h"
#include "tests/gedcom/tree_text.h"

namespace {

using gedcom::readGedcom;

gedcom::TreeDoc largestTree(const std::string& file, std::int64_t* imported = nullptr) {
  auto graph = readGedcom(file);
  EXPECT_TRUE(graph) << (graph ? "" : graph.error().text);
  if (!graph) return {};
  auto families = gedcom::largestFamilies(*graph, 5);
  EXPECT_FALSE(families.empty());
  if (families.empty()) return {};
  std::int64_t count = 0;
  auto tree = gedcom::treeUnder(*graph, families.front().root, &count);
  if (imported) *imported = count;
  return tree;
}

// The same small family as each version writes it.
TEST(GedcomFamily, EveryVersionGivesTheSameTree) {
  const std::string expected =
      "אברהם כהן {ז\"ל} (1900 - 15.3.1985) [רב הקהילה]\n"
      " + שרה לוי {ע\"ה} (בערך 1905)\n"
      "  יצחק כהן\n"
      "   + -\n"
      "  רחל כהן (ט\"ו בניסן תשפ\"ה)\n";
  struct Case {
    const char* version;
    std::string file;
  };
  const Case cases[] = {
      {"5.5 with a note record",
       "0 HEAD\r\n1 GEDC\r\n2 VERS 5.5\r\n1 CHAR UTF-8\r\n0 @N1@ NOTE רב\r\n1 CONC  הקהילה\r\n"
       "0 @I1@ INDI\r\n1 NAME אברהם /כהן/ ז\"ל\r\n1 SEX M\r\n1 BIRT\r\n2 DATE 1900\r\n1 DEAT\r\n2 DATE 15 MAR 1985\r\n"
       "1 NOTE @N1@\r\n1 FAMS @F1@\r\n0 @I2@ INDI\r\n1 NAME שרה /לוי/\r\n2 NSFX ע\"ה\r\n1 BIRT\r\n2 DATE ABT 1905\r\n"
       "0 @I3@ INDI\r\n1 NAME יצחק /כהן/\r\n1 FAMS @F2@\r\n0 @I4@ INDI\r\n1 NAME רחל /כהן/\r\n1 BIRT\r\n"
       "2 DATE @#DHEBREW@ 15 NSN 5785\r\n0 @F1@ FAM\r\n1 HUSB @I1@\r\n1 WIFE @I2@\r\n1 CHIL @I3@\r\n1 CHIL @I4@\r\n"
       "0 @F2@ FAM\r\n1 HUSB @I3@\r\n0 TRLR\r\n"},
      {"5.5.1 with GIVN and SURN only, inline note, LF",
       "0 HEAD\n1 GEDC\n2 VERS 5.5.1\n2 FORM LINEAGE-LINKED\n1 CHAR UTF-8\n0 @P1@ INDI\n1 NAME\n2 GIVN אברהם\n"
       "2 SURN כהן\n2 NSFX ז״ל\n1 BIRT\n2 DATE 1900\n1 DEAT\n2 DATE 15 MAR 1985\n1 NOTE <b>רב</b>\n2 CONT הקהילה\n"
       "0 @P2@ INDI\n1 NAME שרה /לוי/ ע\"ה\n1 BIRT\n2 DATE EST 1905\n0 @P3@ INDI\n1 NAME /כהן/ יצחק\n"
       "0 @P4@ INDI\n1 NAME רחל /כהן/\n1 BIRT\n2 DATE @#DHEBREW@ 15 NSN 5785\n"
       "0 @FAM1@ FAM\n1 WIFE @P2@\n1 HUSB @P1@\n1 CHIL @P3@\n1 CHIL @P4@\n0 @FAM2@ FAM\n1 WIFE @P3@\n0 TRLR\n"},
      {"5.5.5 with a byte-order mark, CR line ends and indented lines",
       "\xEF\xBB\xBF" "0 HEAD\r1 GEDC\r2 VERS 5.5.5\r2 FORM LINEAGE-LINKED\r3 VERS 5.5.5\r1 CHAR UTF-8\r"
       "0 @I1@ INDI\r  1 NAME אברהם /כהן/\r    2 NSFX ז\"ל\r  1 BIRT\r    2 DATE 1900\r  1 DEAT\r    2 DATE 15 MAR 1985\r"
       "  1 NOTE רב הקהילה\r  1 _UID 123\r0 @I2@ INDI\r  1 NAME שרה /לוי/ ע\"ה\r  1 BIRT\r    2 DATE CAL 1905\r"
       "0 @I3@ INDI\r  1 NAME יצחק /כהן/\r0 @I4@ INDI\r  1 NAME רחל /כהן/\r  1 BIRT\r    2 DATE @#DHEBREW@ 15 NSN 5785\r"
       "0 @F1@ FAM\r  1 HUSB @I1@\r  1 WIFE @I2@\r  1 CHIL @I3@\r  1 CHIL @I4@\r  1 _MARR_TYPE civil\r"
       "0 @F2@ FAM\r  1 HUSB @I3@\r0 TRLR\r"},
      {"7.0 with a shared note, a calendar word and an extension schema",
       "0 HEAD\n1 GEDC\n2 VERS 7.0\n1 SCHMA\n2 TAG _X https://example.org/x\n0 @N1@ SNOTE רב הקהילה\n"
       "0 @I1@ INDI\n1 NAME אברהם /כהן/ ז\"ל\n1 BIRT\n2 DATE 1900\n1 DEAT Y\n2 DATE 15 MAR 1985\n1 SNOTE @N1@\n"
       "0 @I2@ INDI\n1 NAME שרה /לוי/ ע\"ה\n1 BIRT\n2 DATE ABT 1905\n0 @I3@ INDI\n1 NAME יצחק /כהן/\n"
       "0 @I4@ INDI\n1 NAME רחל /כהן/\n1 BIRT\n2 DATE HEBREW 15 NSN 5785\n0 @F1@ FAM\n1 HUSB @I1@\n"
       "1 WIFE @I2@\n1 CHIL @I3@\n1 CHIL @I4@\n0 @F2@ FAM\n1 HUSB @I3@\n1 WIFE @VOID@\n0 TRLR\n"},
  };
  for (const auto& c : cases) {
    std::int64_t imported = 0;
    auto tree = largestTree(c.file, &imported);
    EXPECT_EQ(treeText(tree), expected) << c.version;
    EXPECT_EQ(tree.title, "משפחת כהן") << c.version;
    EXPECT_EQ(imported, 4) << c.version;
  }
}

TEST(GedcomFamily, ChoosesTheLargestFamilyAndOffersTheOthers) {
  // Two unrelated families: the Levi family of five, the Cohen family of three; the Levi son
  // married a Cohen daughter, whose parents are both top ancestors of their own.
  const std::string file =
      "0 HEAD\n1 CHAR UTF-8\n"
      "0 @C1@ INDI\n1 NAME דוד /כהן/\n0 @C2@ INDI\n1 NAME מרים /כהן/\n0 @C3@ INDI\n1 NAME דינה /כהן/\n"
      "0 @L1@ INDI\n1 NAME יעקב /לוי/\n0 @L2@ INDI\n1 NAME לאה /לוי/\n0 @L3@ INDI\n1 NAME ראובן /לוי/\n"
      "0 @L4@ INDI\n1 NAME שמעון /לוי/\n0 @X1@ INDI\n1 NAME בודד\n"
      "0 @FC@ FAM\n1 HUSB @C1@\n1 WIFE @C2@\n1 CHIL @C3@\n"
      "0 @FL@ FAM\n1 HUSB @L1@\n1 WIFE @L2@\n1 CHIL @L3@\n1 CHIL @L4@\n"
      "0 @FM@ FAM\n1 HUSB @L3@\n1 WIFE @C3@\n0 TRLR\n";
  auto graph = readGedcom(file);
  ASSERT_TRUE(graph);
  auto families = gedcom::largestFamilies(*graph, 5);
  ASSERT_EQ(families.size(), 3u);
  EXPECT_EQ(families[0].key, "L1");
  EXPECT_EQ(families[0].name, "יעקב לוי + לאה לוי");
  EXPECT_EQ(families[0].people, 5);  // Jacob, Leah, Reuben, Simeon and Dinah married in
  EXPECT_EQ(families[1].key, "C1");
  EXPECT_EQ(families[1].people, 4);  // David, Miriam, Dinah and Reuben married in
  EXPECT_EQ(families[2].key, "X1");
  EXPECT_EQ(families[2].people, 1);

  std::int64_t imported = 0;
  auto tree = gedcom::treeUnder(*graph, families[1].root, &imported);
  EXPECT_EQ(treeText(tree), "דוד כהן\n + מרים כהן\n  דינה כהן\n   + ראובן לוי\n");
  EXPECT_EQ(imported, 4);
}

TEST(GedcomFamily, PeopleReachedTwiceAppearOnce) {
  // Cousins who married: Abraham's grandchildren G1 (through A) and G2 (through B) married each
  // other; C is listed as a child in two families.
  const std::string file =
      "0 HEAD\n1 CHAR UTF-8\n0 @R@ INDI\n1 NAME R\n0 @A@ INDI\n1 NAME A\n0 @B@ INDI\n1 NAME B\n"
      "0 @G1@ INDI\n1 NAME G1\n1 BIRT\n2 DATE 1950\n0 @G2@ INDI\n1 NAME G2\n1 NOTE n2\n0 @K@ INDI\n1 NAME K\n"
      "0 @C@ INDI\n1 NAME C\n0 @S@ INDI\n1 NAME S\n"
      "0 @F0@ FAM\n1 HUSB @R@\n1 CHIL @A@\n1 CHIL @B@\n"
      "0 @FA@ FAM\n1 HUSB @A@\n1 WIFE @S@\n1 CHIL @G1@\n1 CHIL @C@\n"
      "0 @FB@ FAM\n1 HUSB @B@\n1 WIFE @S@\n1 CHIL @G2@\n1 CHIL @C@\n"
      "0 @FG@ FAM\n1 HUSB @G1@\n1 WIFE @G2@\n1 CHIL @K@\n0 TRLR\n";
  std::int64_t imported = 0;
  auto tree = largestTree(file, &imported);
  EXPECT_EQ(treeText(tree),
            "R\n + -\n"
            "  A\n   + S\n"
            "    G1 (1950)\n     + G2 [n2]\n      K\n"
            "    C\n"
            "  B\n   + S\n"  // S married two brothers: a copy under the second
            "    G2 [n2]\n");
  EXPECT_EQ(imported, 8);  // everyone once
}

TEST(GedcomFamily, DamagedFilesImportWhatCanBeDrawn) {
  struct Case {
    const char* why;
    std::string body;
    std::string tree;
  };
  const Case cases[] = {
      {"pointers to missing records",
       "0 @A@ INDI\n1 NAME A\n1 FAMS @NOFAM@\n0 @F@ FAM\n1 HUSB @A@\n1 WIFE @GHOST@\n1 CHIL @B@\n1 CHIL @NONE@\n"
       "0 @B@ INDI\n1 NAME B\n1 NOTE @NONOTE@\n",
       "A\n + -\n  B\n"},
      {"a family that lists itself: a partner as their own child",
       "0 @A@ INDI\n1 NAME A\n0 @F@ FAM\n1 HUSB @A@\n1 CHIL @A@\n1 CHIL @B@\n0 @B@ INDI\n1 NAME B\n",
       "A\n + -\n  B\n"},
      {"a person who is their own ancestor, with a way in",
       "0 @T@ INDI\n1 NAME T\n0 @A@ INDI\n1 NAME A\n0 @B@ INDI\n1 NAME B\n0 @F0@ FAM\n1 HUSB @T@\n1 CHIL @A@\n"
       "0 @F1@ FAM\n1 HUSB @A@\n1 CHIL @B@\n0 @F2@ FAM\n1 HUSB @B@\n1 CHIL @A@\n",
       "T\n + -\n  A\n   + -\n    B\n     + -\n"},
      {"a child listed twice in one family",
       "0 @A@ INDI\n1 NAME A\n0 @F@ FAM\n1 HUSB @A@\n1 CHIL @B@\n1 CHIL @C@\n1 CHIL @B@\n0 @B@ INDI\n1 NAME B\n"
       "0 @C@ INDI\n1 NAME C\n",
       "A\n + -\n  B\n  C\n"},
      {"a partner named twice and a family listed twice",
       "0 @A@ INDI\n1 NAME A\n1 FAMS @F@\n1 FAMS @F@\n0 @F@ FAM\n1 HUSB @A@\n1 WIFE @A@\n1 CHIL @B@\n"
       "0 @B@ INDI\n1 NAME B\n0 @A@ INDI\n1 NAME second A\n",
       "A\n + -\n  B\n"},
  };
  for (const auto& c : cases) {
    auto tree = largestTree("0 HEAD\n" + c.body + "0 TRLR\n");
    EXPECT_EQ(treeText(tree), c.tree) << c.why;
  }
  // A cycle with no way in has no top ancestor: the first person stands in for one.
  auto tree = largestTree("0 HEAD\n0 @A@ INDI\n1 NAME A\n0 @B@ INDI\n1 NAME B\n0 @F1@ FAM\n1 HUSB @A@\n"
                          "1 CHIL @B@\n0 @F2@ FAM\n1 HUSB @B@\n1 CHIL @A@\n");
  EXPECT_EQ(treeText(tree), "A\n + -\n  B\n   + -\n");
}

TEST(GedcomFamily, NamesNotesAndHonours) {
  struct Case {
    const char* value;
    const char* suffix;
    const char* name;
    const char* honor;
  };
  const Case cases[] = {
      {"John /Smith/", "", "John Smith", ""},
      {"/Smith/ John", "", "John Smith", ""},
      {"John  /Smith/  Jr.", "Jr.", "John Smith Jr.", ""},
      {"משה /כהן/ ז\"ל", "", "משה כהן", "ז\"ל"},
      {"משה /כהן/", "הי\"ד", "משה כהן", "הי\"ד"},
      {"משה /כהן/ שליט״א", "שליט״א", "משה כהן", "שליט\"א"},
      {"משה כהן ע\"ה", "", "משה כהן", "ע\"ה"},
      {"ז\"ל", "", "ז\"ל", ""},
      {"Mary", "", "Mary", ""},
      {"/Smith/", "", "Smith", ""},
  };
  for (const auto& c : cases) {
    std::string name = gedcom::nameOf(c.value);
    std::string honor = gedcom::takeHonor(name, c.suffix);
    EXPECT_EQ(name, c.name) << c.value;
    EXPECT_EQ(honor, c.honor) << c.value;
  }
  EXPECT_EQ(gedcom::noteLine("<p>Born in <i>Vilna</i>,\n  a &amp; b</p>"), "Born in Vilna , a & b");
  EXPECT_EQ(gedcom::noteLine("3 < 4 &amp;lt; &nbsp;5"), "3 < 4 &lt; 5");
  // Too long: cut after a whole word, with "…"; a first word longer than the line is cut inside.
  EXPECT_EQ(gedcom::noteLine(std::string(100, 'x')), std::string(79, 'x') + "…");
  EXPECT_EQ(gedcom::noteLine(std::string(75, 'a') + " bbbbbbbbbb"), std::string(75, 'a') + "…");
  EXPECT_EQ(gedcom::noteLine(std::string(79, 'a') + " b"), std::string(79, 'a') + "…");
  EXPECT_EQ(gedcom::noteLine(std::string(78, 'a') + " b"), std::string(78, 'a') + " b");
  std::string words;
  for (int i = 0; i < 30; ++i) words += "מילה ";
  EXPECT_EQ(gedcom::noteLine(words), words.substr(0, 16 * 9 - 1) + "…");
}

// What a person's records say beyond the one name: which of several names, underscores, a
// suffix that is no honour, the sex, the first picture.
TEST(GedcomFamily, NamesSexAndPictures) {
  struct Case {
    const char* why;
    std::string records;  // of the person I1, whose name, sex and picture are checked
    const char* name;
    const char* sex;
    const char* photo;
  };
  const Case cases[] = {
      {"a Latin and a Hebrew name in a Hebrew family", "1 NAME Moshe /Cohen/\n1 NAME משה /כהן/\n1 SEX M\n", "משה כהן", "M", ""},
      {"a married name after the birth name", "1 NAME Sara /Levi/\n1 NAME Sara /Cohen/\n2 TYPE married\n1 SEX F\n",
       "Sara Levi", "F", ""},
      {"PAF's underscores", "1 NAME Anna_Maria /Weiss/\n1 SEX U\n", "Anna Maria Weiss", "", ""},
      {"a suffix in NSFX only", "1 NAME John /Smith/\n2 NSFX Jr.\n", "John Smith Jr.", "", ""},
      {"a suffix in the name and in NSFX", "1 NAME John /Smith/ III\n2 NSFX III\n", "John Smith III", "", ""},
      {"a picture inline", "1 NAME A\n1 OBJE\n2 FILE notes.txt\n1 OBJE\n2 FILE photos/a b.JPG\n3 FORM jpg\n", "A", "",
       "photos/a b.JPG"},
      {"a picture in a record", "1 NAME A\n1 OBJE @O1@\n", "A", "", "media/a.png"},
  };
  for (const auto& c : cases) {
    std::string file = "0 HEAD\n0 @I1@ INDI\n" + c.records +
                       "0 @I2@ INDI\n1 NAME דוד\n0 @I3@ INDI\n1 NAME רחל\n0 @O1@ OBJE\n1 FILE media/a.png\n0 TRLR\n";
    auto graph = readGedcom(file);
    ASSERT_TRUE(graph) << c.why;
    EXPECT_EQ(graph->people[0].name, c.name) << c.why;
    EXPECT_EQ(graph->people[0].sex, c.sex) << c.why;
    EXPECT_EQ(graph->people[0].photo, c.photo) << c.why;
  }
}

// Each line ending in blanks, and two blanks after a tag: every link still holds.
TEST(GedcomFamily, BlanksAroundPointersKeepTheLinks) {
  std::string file = "0 HEAD \n1 CHAR UTF-8 \n";
  for (int i = 1; i <= 13; ++i) file += "0 @I" + std::to_string(i) + "@ INDI \n1 NAME P" + std::to_string(i) + " \n";
  file += "0 @F1@ FAM \n1 HUSB  @I1@ \n1 WIFE @I2@\t\n";
  for (int i = 3; i <= 7; ++i) file += "1 CHIL @I" + std::to_string(i) + "@ \n";
  for (int i = 3; i <= 5; ++i) {  // three of the children married, with a child each
    std::string f = "@F" + std::to_string(i) + "@";
    file += "0 " + f + " FAM \n1 HUSB @I" + std::to_string(i) + "@ \n1 WIFE @I" + std::to_string(i + 5) + "@ \n";
    file += "1 CHIL @I" + std::to_string(i == 5 ? 13 : i + 8) + "@ \n";
  }
  file += "0 TRLR \n";
  std::int64_t imported = 0;
  auto tree = largestTree(file, &imported);
  EXPECT_EQ(imported, 13);
  EXPECT_EQ(tree.people.size(), 13u);
}

// A person married into a family more than once comes again as a copy: names and dates are cut
// to the editor's 80 characters and a copy's note to a line, so copies cannot blow a small file up.
TEST(GedcomFamily, CopiesAreBounded) {
  std::string longName(14000, 'n'), longNote(5000, 'z');
  std::string file = "0 HEAD\n0 @M@ INDI\n1 NAME Man\n0 @W@ INDI\n1 NAME " + longName + "\n1 _ZVNOTE " + longNote +
                     "\n1 BIRT\n2 DATE (" + std::string(300, 'd') + ")\n";
  for (int f = 0; f < 300; ++f) file += "0 @F" + std::to_string(f) + "@ FAM\n1 HUSB @M@\n1 WIFE @W@\n";
  file += "0 TRLR\n";
  auto graph = readGedcom(file);
  ASSERT_TRUE(graph);
  EXPECT_EQ(graph->shortened, 2);  // her name and her dates
  std::int64_t imported = 0;
  auto tree = gedcom::treeUnder(*graph, 0, &imported);
  ASSERT_EQ(tree.people.size(), 301u);
  EXPECT_EQ(tree.people[1].name, std::string(80, 'n'));
  EXPECT_EQ(tree.people[1].note, longNote);  // the first time whole
  EXPECT_EQ(tree.people[2].note, std::string(79, 'z') + "…");
  EXPECT_LT(gedcom::treeJson(tree, "0123456789abcdef", 1).size(), 5000u + 301u * 600u);
}

// The families offered: none mostly made of the people of one offered before, and each with its
// count of people and of cards, which differ where a person is also a spouse elsewhere.
TEST(GedcomFamily, FamiliesOfferedAreDistinctAndCounted) {
  // A and B are two founders of one house: B's family holds A's children's spouses' parents, so
  // most of B's people are in A's family; C's family is separate.
  const std::string file =
      "0 HEAD\n0 @A@ INDI\n1 NAME A\n0 @A1@ INDI\n1 NAME A1\n0 @A2@ INDI\n1 NAME A2\n"
      "0 @B@ INDI\n1 NAME B\n0 @B1@ INDI\n1 NAME B1\n0 @B2@ INDI\n1 NAME B2\n"
      "0 @G@ INDI\n1 NAME G\n0 @C@ INDI\n1 NAME C\n0 @C1@ INDI\n1 NAME C1\n"
      "0 @FA@ FAM\n1 HUSB @A@\n1 CHIL @A1@\n1 CHIL @A2@\n"
      "0 @FB@ FAM\n1 HUSB @B@\n1 CHIL @B1@\n1 CHIL @B2@\n"
      "0 @F1@ FAM\n1 HUSB @A1@\n1 WIFE @B1@\n1 CHIL @G@\n0 @F2@ FAM\n1 HUSB @A2@\n1 WIFE @B2@\n"
      "0 @F3@ FAM\n1 HUSB @G@\n1 WIFE @A2@\n"  // a cousin marriage: A2 is also a spouse
      "0 @FC@ FAM\n1 HUSB @C@\n1 CHIL @C1@\n0 TRLR\n";
  auto graph = readGedcom(file);
  ASSERT_TRUE(graph);
  auto families = gedcom::largestFamilies(*graph, 5);
  ASSERT_EQ(families.size(), 2u);
  EXPECT_EQ(families[0].key, "A");
  EXPECT_EQ(families[0].people, 6);  // A, A1, A2, G, B1, B2
  EXPECT_EQ(families[0].cards, 7);   // and A2 again as G's wife
  EXPECT_EQ(families[1].key, "C");
  EXPECT_EQ(families[1].cards, 2);
  std::int64_t imported = 0;
  EXPECT_EQ(gedcom::treeUnder(*graph, families[0].root, &imported).people.size(), 7u);
}

}  // namespace

// Records are read one at a time, so a note or picture record may come after the people who point
// to it, and a family before its people: each person still gets the first note and picture that
// give something, in the order of their own lines.
TEST(GedcomFamily, RecordsPointedToMayComeAnywhere) {
  struct Case {
    const char* records;  // of the person I1
    const char* note;
    const char* photo;
  };
  const Case cases[] = {
      {"1 NOTE @N9@\n1 NOTE inline\n", "inline", ""},           // a missing record gives nothing
      {"1 NOTE @N1@\n1 NOTE inline\n", "shared later", ""},     // a record further down the file
      {"1 NOTE <br>\n1 NOTE @N1@\n", "shared later", ""},       // a note with no text gives nothing
      {"1 NOTE @N1@\n1 _ZVNOTE own\n", "own", ""},              // this program's own note stands
      {"1 OBJE @O9@\n1 OBJE\n2 FILE a.jpg\n", "", "a.jpg"},
      {"1 OBJE @O1@\n1 OBJE\n2 FILE a.jpg\n", "", "media/b.png"},
  };
  for (const auto& c : cases) {
    std::string file = std::string("0 HEAD\n0 @F1@ FAM\n1 HUSB @I1@\n1 CHIL @I2@\n0 @I1@ INDI\n1 NAME A\n") + c.records +
                       "0 @I2@ INDI\n1 NAME B\n0 @I1@ INDI\n1 NAME Not the first\n1 NOTE other\n"
                       "0 @N1@ NOTE shared\n1 CONT later\n0 @O1@ OBJE\n1 FILE media/b.png\n0 TRLR\n";
    auto graph = readGedcom(file);
    ASSERT_TRUE(graph) << c.records;
    ASSERT_EQ(graph->people.size(), 2u) << c.records;
    EXPECT_EQ(graph->people[0].name, "A") << c.records;
    EXPECT_EQ(graph->people[0].note, c.note) << c.records;
    EXPECT_EQ(graph->people[0].photo, c.photo) << c.records;
    ASSERT_EQ(graph->families.size(), 1u);
    EXPECT_EQ(graph->families[0].partners[0], 0u) << c.records;
    EXPECT_EQ(graph->families[0].children, std::vector<std::uint32_t>{1}) << c.records;
    EXPECT_EQ(graph->people[0].families, std::vector<std::uint32_t>{0}) << c.records;
  }
}
