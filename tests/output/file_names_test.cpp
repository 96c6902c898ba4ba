/*
 * Checks how titles become file names and how uniquePath reserves a free name in a folder.
 * fileName trims, removes forbidden and control characters, replaces invalid UTF-8, cuts to 60
 * code points, falls back to a default for an empty result and adds an underscore to device names.
 * posterFileName adds the grid. The UniquePath fixture gives each test a fresh temporary folder,
 * and pick checks that the chosen name was created as an empty file before it removes it again.
 */
#include "output/file_names.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>
#include <algorithm>

namespace fs = std::filesystem;

namespace {

std::string repeat(const std::string& piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

struct NameCase {
  std::string title;
  std::string name;
  const char* why;
};

TEST(FileName, TitlesBecomeSafeNames) {
  // Before removal, white space of any kind is trimmed, including U+00A0 and U+3000. After
  // removal, only spaces and dots are trimmed. The cut at 60 code points happens last, so a space
  // it leaves at the end stays.
  const NameCase cases[] = {
      {"  a/b:c?.  ", "abc", "separators removed, dot and spaces trimmed"},
      {"משפחת כהן", "משפחת כהן", "inner space kept"},
      {"\t משפחת לוי \n", "משפחת לוי", "white space trimmed"},
      {"\xC2\xA0כהן\xE3\x80\x80", "כהן", "no-break space and ideographic space trimmed"},
      {"", "עץ משפחה", "empty"},
      {" .\t<>:\"/\\|?* . ", "עץ משפחה", "only white space, dots and forbidden characters"},
      {"...", "עץ משפחה", "only dots"},
      {"a\x01" "b\tc\x1F", "abc", "control characters removed anywhere"},
      {"?.abc.?", "abc", "dots exposed by removing characters are trimmed"},
      {" \x01 abc", "abc", "space left after a control character is trimmed"},
      {"<\xC2\xA0" "abc", "\xC2\xA0" "abc", "only spaces and dots are trimmed after removing"},
      {"a\xFF" "b", "a\xEF\xBF\xBD" "b", "a byte that is not UTF-8 becomes U+FFFD"},
      {"עץ.של.כהן", "עץ.של.כהן", "inner dots kept"},
      {repeat("א", 60), repeat("א", 60), "60 code points kept"},
      {repeat("א", 61), repeat("א", 60), "61 Hebrew letters cut to 60"},
      {repeat("a", 59) + " b", repeat("a", 59) + " ", "nothing trimmed after the cut"},
      {repeat("😀", 61), repeat("😀", 60), "four-byte characters count once"},
  };
  for (const auto& c : cases) EXPECT_EQ(fileName(c.title), c.name) << c.why;
}

// Windows writes to the device, not a file, when the part before the first dot is a device's name.
TEST(FileName, PostersCarryTheirGrid) {
  // The grid reads columns by rows, and an empty title uses the same default as fileName.
  EXPECT_EQ(posterFileName("משפחת כהן", 3, 4), "משפחת כהן - פוסטר 3x4");
  EXPECT_EQ(posterFileName(" ./:", 1, 2), "עץ משפחה - פוסטר 1x2");
  // The device rule still applies to the title part, so NUL gets its underscore before the suffix.
  EXPECT_EQ(posterFileName("NUL", 8, 8), "NUL_ - פוסטר 8x8");
}

TEST(FileName, DeviceNamesBecomeFiles) {
  const NameCase cases[] = {
      {"NUL", "NUL_", "the null device"},
      {"aux", "aux_", "any letter case"},
      {"CoN", "CoN_", "mixed case"},
      {"PRN", "PRN_", "the printer"},
      {"COM1", "COM1_", "a serial port"},
      {"lpt9", "lpt9_", "a parallel port"},
      {"COM0", "COM0_", "port zero"},
      {"LPT\u00B9", "LPT\u00B9_", "superscript digits count as digits"},
      {"CONOUT$", "CONOUT$_", "the console"},
      {"LPT1.txt", "LPT1_.txt", "with an extension"},
      {"nul.tar.gz", "nul_.tar.gz", "with two extensions"},
      {" NUL . . ", "NUL_", "trailing dots and spaces are trimmed first"},
      {"con .txt", "con_ .txt", "spaces before the dot"},
      {"NUL" + std::string(57, ' ') + "abc", "NUL_" + std::string(56, ' '), "a device left by the cut, still 60"},
      {"NULL", "NULL", "a longer word is a file"},
      {"COM10", "COM10", "two digits are a file"},
      {"COMX", "COMX", "a letter is a file"},
      {"a.nul", "a.nul", "a device's name after the dot is a file"},
      {"_NUL", "_NUL", "a character before is a file"},
  };
  for (const auto& c : cases) EXPECT_EQ(fileName(c.title), c.name) << c.why;
}

class UniquePath : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X characters and creates the folder.
    char pattern[] = "/tmp/zv-names-XXXXXX";
    folder_ = mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(folder_); }

  void touch(const std::string& name) { std::ofstream(folder_ / name) << "x"; }
  // The name uniquePath takes; the empty file that holds it is removed again, so the folder
  // stays as the test laid it.
  std::string pick(const std::string& name, const std::string& ext) {
    // uniquePath reserves the name by creating an empty file, which is why the test checks for a
    // file of size 0.
    fs::path path = uniquePath(folder_, name, ext);
    EXPECT_EQ(path.parent_path(), folder_);
    EXPECT_TRUE(fs::is_regular_file(path) && fs::file_size(path) == 0) << path;
    fs::remove(path);
    return path.filename().string();
  }

  fs::path folder_;
};

TEST_F(UniquePath, PlainNameWhenFree) {
  touch("Family.png");
  EXPECT_EQ(pick("Family", ".pdf"), "Family.pdf");
}

// The lowest free number is taken, starting at 2: after (3) exists, (2) is still chosen, and once
// (2) is taken as well, (4) comes next.
TEST_F(UniquePath, NumbersStartAtTwoAndFillGaps) {
  touch("Family.pdf");
  EXPECT_EQ(pick("Family", ".pdf"), "Family (2).pdf");
  touch("Family (3).pdf");
  EXPECT_EQ(pick("Family", ".pdf"), "Family (2).pdf");
  touch("Family (2).pdf");
  EXPECT_EQ(pick("Family", ".pdf"), "Family (4).pdf");
}

TEST_F(UniquePath, DefaultNameTakenGetsTwo) {
  touch("עץ משפחה.pdf");
  EXPECT_EQ(pick(fileName(""), ".pdf"), "עץ משפחה (2).pdf");
}

// A folder and a link that points nowhere both count as taken names.
TEST_F(UniquePath, FoldersAndDanglingLinksAreTaken) {
  fs::create_directory(folder_ / "Family.etz");
  fs::create_symlink(folder_ / "nowhere", folder_ / "Family (2).etz");
  EXPECT_EQ(pick("Family", ".etz"), "Family (3).etz");
}

TEST_F(UniquePath, WritersAtTheSameMomentNeverShareAName) {
  std::vector<std::string> names(8);
  std::vector<std::thread> writers;
  for (auto& name : names)
    writers.emplace_back([&] { name = uniquePath(folder_, "Family", ".pdf").filename().string(); });
  for (auto& writer : writers) writer.join();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::unique(names.begin(), names.end()), names.end());
  EXPECT_EQ(names.back(), "Family.pdf");
  // The plain name and (2) to (8) are held by the eight files, so the next free number is 9.
  EXPECT_EQ(uniquePath(folder_, "Family", ".pdf").filename(), "Family (9).pdf");
}

TEST_F(UniquePath, FolderThatTakesNoFileGivesNoPath) {
  // A folder that does not exist gives an empty path instead of an error.
  EXPECT_TRUE(uniquePath(folder_ / "missing", "Family", ".pdf").empty());
}

TEST_F(UniquePath, CountsPast999WithoutOverwriting) {
  touch("Family.etz");
  for (int n = 2; n <= 999; ++n) touch("Family (" + std::to_string(n) + ").etz");
  EXPECT_EQ(pick("Family", ".etz"), "Family (1000).etz");
}

}  // namespace
