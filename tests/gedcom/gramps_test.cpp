// What the GEDCOM writer makes, read by a real genealogy program: gramps imports the file from its
// command line, with no display, and writes what it understood as GEDCOM of its own, which is
// then counted and read back here. scripts/setup.sh test installs gramps; a machine without it
// fails this test rather than skip it, since the check would then silently not happen.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

  // Gramps' own GEDCOM of `ours`, or "" with the reason in `failure`.
  std::string throughGramps(const std::string& ours, std::string* failure) {
    if (std::system("command -v gramps >/dev/null 2>&1") != 0) {
      *failure = "gramps is not installed (scripts/setup.sh test installs it)";
      return "";
    }
    std::ofstream(dir_ / "ours.ged", std::ios::binary) << ours;
    std::string command = "cd '" + dir_.string() + "' && env -u DISPLAY -u WAYLAND_DISPLAY HOME='" + dir_.string() +
                          "' LANG=C.UTF-8 timeout 600 gramps -y -i ours.ged -e theirs.ged > gramps.log 2>&1";
    int status = std::system(command.c_str());
    std::string log = readAll(dir_ / "gramps.log");
    if (status != 0 || !fs::exists(dir_ / "theirs.ged")) {
      *failure = "gramps could not run headless here: " + log;
      return "";
    }
    if (log.find("No errors detected") == std::string::npos) *failure = "gramps reported errors: " + log;
    return readAll(dir_ / "theirs.ged");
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

}  // namespace
