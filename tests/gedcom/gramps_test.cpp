// What the GEDCOM writer makes, read by a real genealogy program: gramps imports the file from its
// command line, with no display, and writes what it understood as GEDCOM of its own, which is
// then counted and read back here. scripts/setup.sh test installs gramps; a machine without it
// fails this test rather than skip it, since the check would then silently not happen.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <map>
#include <string>
#include <vector>

#include "gedcom/gedcom_write.h"
#include "gedcom/graph.h"
#include "tests/gedcom/sample_trees.h"
#include "tests/gedcom/tree_text.h"

namespace fs = std::filesystem;

namespace {

std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// The cells of one line of gramps' CSV: commas between cells, quotes around a cell that holds
// one, a doubled quote for a quote.
std::vector<std::string> cells(const std::string& line) {
  std::vector<std::string> out(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (c == '"' && quoted && i + 1 < line.size() && line[i + 1] == '"') out.back() += '"', ++i;
    else if (c == '"') quoted = !quoted;
    else if (c == ',' && !quoted) out.emplace_back();
    else if (c != '\r') out.back() += c;
  }
  return out;
}

std::size_t records(const std::string& file, const std::string& tag) {
  std::size_t count = 0;
  std::istringstream lines(file);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.starts_with("0 @") && line.ends_with("@ " + tag)) ++count;
  }
  return count;
}

class Gramps : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zv-gramps-XXXXXX";
    dir_ = mkdtemp(pattern);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // Gramps' own GEDCOM (or, with `as` "csv", its table of people and families) of `ours`, or ""
  // with the reason in `failure`.
  std::string throughGramps(const std::string& ours, std::string* failure, const std::string& as = "ged") {
    if (std::system("command -v gramps >/dev/null 2>&1") != 0) {
      *failure = "gramps is not installed (scripts/setup.sh test installs it)";
      return "";
    }
    std::ofstream(dir_ / "ours.ged", std::ios::binary) << ours;
    std::string command = "cd '" + dir_.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY HOME='" + dir_.string() +
                          "' LANG=C.UTF-8 timeout 600 gramps -y -i ours.ged -e theirs." + as + " > gramps.log 2>&1";
    int status = std::system(command.c_str());
    std::string log = readAll(dir_ / "gramps.log");
    if (status != 0 || !fs::exists(dir_ / ("theirs." + as))) {
      *failure = "gramps could not run headless here: " + log;
      return "";
    }
    if (log.find("No errors detected") == std::string::npos) *failure = "gramps reported errors: " + log;
    return readAll(dir_ / ("theirs." + as));
  }

  fs::path dir_;
};

TEST_F(Gramps, ReadsTheSamePeopleAndFamilies) {
  struct Case {
    const char* why;
    gedcom::TreeDoc tree;
  };
  const Case cases[] = {{"the sample family", sample::family()}, {"a generated tree of 1000", sample::generated(1000)}};
  for (const auto& c : cases) {
    std::string failure;
    std::string theirs = throughGramps(gedcom::writeGedcom(c.tree, "16 DEC 2026"), &failure);
    ASSERT_FALSE(theirs.empty()) << c.why << ": " << failure;
    EXPECT_TRUE(failure.empty()) << c.why << ": " << failure;
    EXPECT_EQ(records(theirs, "INDI"), c.tree.people.size()) << c.why;
    EXPECT_EQ(records(theirs, "FAM"), c.tree.unions.size()) << c.why;

    // Read back here, the same tree: gramps keeps every name, honour, date, note, union and child
    // in order, and this program's own tags as events, dropping only white space at the start.
    auto graph = gedcom::readGedcom(theirs);
    ASSERT_TRUE(graph) << c.why;
    auto families = gedcom::largestFamilies(*graph, 1);
    ASSERT_FALSE(families.empty()) << c.why;
    std::int64_t imported = 0;
    auto back = gedcom::treeUnder(*graph, families.front().root, &imported);
    EXPECT_EQ(treeText(back, true), treeText(c.tree, true)) << c.why;
  }
}

// What gramps shows of the roles and dates: its table of people and families. A daughter of the
// family whose sex the file gave is the wife of her marriage; a wife whose sex is known only from
// her husband's stands as the wife too; a couple of unknown sexes keeps the family member first.
TEST_F(Gramps, ShowsTheRolesAndDatesWritten) {
  auto tree = sample::family();
  tree.people[3].honor = "";   // Rachel: her sex from the file alone
  tree.people[3].sex = "F";
  tree.people[7].sex = "F";    // Leah, married in
  tree.people[6].dates = "לפני 1900 - בין 1950 ל-1955";                      // Esav
  tree.people[9].dates = "מ-3.1900 עד 1905 - 1990 (after the war)";          // Dan
  tree.people[4].dates = "12.5.1948 · ג' באייר תש\"ח - 1999 · י\"ב בטבת תש\"ס";  // Rivka
  std::string failure;
  std::string csv = throughGramps(gedcom::writeGedcom(tree, "16 DEC 2026"), &failure, "csv");
  ASSERT_FALSE(csv.empty()) << failure;
  std::map<std::string, std::vector<std::string>> people;  // gramps id to its row
  std::vector<std::vector<std::string>> marriages;
  std::istringstream lines(csv);
  std::string section;
  for (std::string line; std::getline(lines, line);) {
    auto row = cells(line);
    if (row.size() < 3) section.clear();
    else if (section.empty()) section = row[0];
    else if (section == "Person") people[row[0]] = row;
    else if (section == "Marriage") marriages.push_back(row);
  }
  // Person columns: 2 given name, 7 gender, 8 birth date, 14 death date.
  auto byName = [&](const std::string& given) {
    for (const auto& [id, row] : people)
      if (row[2] == given) return row;
    ADD_FAILURE() << given << " is not in gramps' table";
    return std::vector<std::string>(21);
  };
  struct Person {
    const char* given;
    const char* gender;
    const char* birth;
    const char* death;
  };
  const Person expected[] = {
      {"רחל", "female", "about 1930", ""},
      {"יוסף לוי", "unknown", "", "1944"},  // the husband by role, his sex unknown
      {"לאה", "female", "", ""},
      {"אברהם", "unknown", "5660 (Hebrew)", "5745 (Hebrew)"},
      {"יעקב", "unknown", "5710-08-03 (Hebrew)", ""},  // the date button's "1950 · ג' בניסן תש\"י"
      {"יצחק", "unknown", "1925-03-15", "5745-06-22 (Hebrew)"},
      {"עשו", "unknown", "before 1900", "between 1950 and 1955"},
      {"דן", "unknown", "from 1900-03-00 to 1905", "1990 (after the war)"},
      {"רבקה", "unknown", "1948-05-12", "5760-04-12 (Hebrew)"},
  };
  for (const auto& p : expected) {
    auto row = byName(p.given);
    EXPECT_EQ(row[7], p.gender) << p.given;
    EXPECT_EQ(row[8], p.birth) << p.given;
    EXPECT_EQ(row[14], p.death) << p.given;
  }
  // Marriage columns: 1 husband, 2 wife.
  std::map<std::string, std::string> husbandOf;
  for (const auto& row : marriages)
    if (!row[1].empty() && !row[2].empty()) husbandOf[people[row[2]][2]] = people[row[1]][2];
  EXPECT_EQ(husbandOf["רחל"], "יוסף לוי");
  EXPECT_EQ(husbandOf["לאה"], "יעקב");
  EXPECT_EQ(husbandOf["שרה"], "אברהם");
  EXPECT_EQ(husbandOf["רבקה"], "יצחק");
}

}  // namespace
