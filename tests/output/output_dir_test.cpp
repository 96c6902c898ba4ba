/*
 * Checks where output goes and what may be opened there. outputDir finds the documents folder from
 * the user's desktop settings on each call. openTarget normalizes a requested path and allows only
 * the output folder itself or a name directly in it. The open route passes allowed paths to the
 * opener, which the OpenRoute fixture replaces with a script found first on PATH that appends its
 * argument to a file that opened() polls.
 */
#include "output/output_dir.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "output/open_target.h"
#include "output/output_routes.h"
#include "tests/store/store_home.h"

namespace fs = std::filesystem;

namespace {

TEST(OutputDir, UnderDocuments) {
  StoreHome home;
  // With no user-dirs file, the documents folder is Documents under the home.
  EXPECT_EQ(outputDir(), home.path() / "Documents" / "עצי משפחה");
  // $HOME in the user-dirs file is replaced by the home path.
  StoreHome::write(home.path() / ".config/user-dirs.dirs",
                   "# written by the desktop\nXDG_DOCUMENTS_DIR=\"$HOME/מסמכים\"\n");
  EXPECT_EQ(outputDir(), home.path() / "מסמכים" / "עצי משפחה");  // worked out anew each time
}

struct OpenCase {
  std::string requested;
  std::string opened;  // "" when refused
  const char* why;
};

TEST(OpenTarget, OnlyTheFolderAndWhatIsDirectlyInIt) {
  const std::string folder = "/home/u/Documents/עצי משפחה";
  // Paths are normalized first, then compared by component, not by string prefix: "folder2" and
  // "folder old" start with the folder's text but are refused. Case counts, and relative paths are
  // refused.
  const OpenCase cases[] = {
      {"", folder, "nothing asked: the folder"},
      {folder, folder, "the folder"},
      {folder + "/", folder, "the folder with a trailing slash"},
      {folder + "/.", folder, "the folder with a dot"},
      {folder + "/כהן.pdf", folder + "/כהן.pdf", "a file in it"},
      {folder + "//כהן (2).pdf", folder + "/כהן (2).pdf", "doubled slash"},
      {folder + "/./a.etz", folder + "/a.etz", "dot segment"},
      {folder + "/sub/../a.png", folder + "/a.png", "dot-dot back into it"},
      {folder + "/sub", folder + "/sub", "a name directly in it"},
      {folder + "/sub/a.pdf", "", "a file in a sub-folder"},
      {folder + "/..", "", "its parent through dot-dot"},
      {"/home/u/Documents", "", "its parent"},
      {folder + "/../a.pdf", "", "a sibling file"},
      {folder + "/../../../../etc/passwd", "", "climbing out"},
      {folder + "2/a.pdf", "", "a sibling folder whose name starts the same"},
      {folder + " old", "", "a sibling folder whose name starts the same"},
      {"/home/u/documents/עצי משפחה/a.pdf", "", "letter case counts"},
      {"a.pdf", "", "a relative name"},
      {"עצי משפחה/a.pdf", "", "a relative path"},
      {"/", "", "the root"},
      {"/etc/passwd", "", "elsewhere"},
  };
  for (const auto& c : cases) {
    auto target = openTarget(c.requested, folder);
    if (c.opened.empty()) {
      ASSERT_FALSE(target) << c.why << ": " << target->string();
      // Every refusal carries the same text, which the route sends back.
      EXPECT_EQ(target.error().text, "forbidden") << c.why;
    } else {
      ASSERT_TRUE(target) << c.why;
      EXPECT_EQ(target->string(), c.opened) << c.why;
    }
  }
}

// The system's opener is replaced by a script that notes what it was asked to open.
class OpenRoute : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::path bin = home_.path() / "bin";
    // The script appends instead of overwriting, so each opener call adds one line.
    StoreHome::write(bin / "xdg-open", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> \"" +
                                           (home_.path() / "opened").string() + "\"\n");
    ::chmod((bin / "xdg-open").c_str(), 0755);
    home_.set("PATH", bin.string() + ":/usr/bin:/bin");
  }

  // What the opener was given, once it has run (it is started without waiting).
  std::string opened(std::chrono::milliseconds patience = std::chrono::seconds(5)) {
    // Polls every 20 ms until a line shows up or the time runs out, and returns "" if nothing was
    // opened.
    auto until = std::chrono::steady_clock::now() + patience;
    while (std::chrono::steady_clock::now() < until) {
      std::string noted = StoreHome::read(home_.path() / "opened");
      if (!noted.empty()) return noted;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return "";
  }

  StoreHome home_;
};

TEST_F(OpenRoute, EmptyBodyOpensTheFolderAndMakesIt) {
  // An empty body asks for the output folder itself, which the route creates when it is missing.
  Reply reply = home_.post(routeOpen, "");
  EXPECT_EQ(reply.status, 200);
  EXPECT_EQ(reply.body, "true\n");
  EXPECT_EQ(opened(), home_.output().string() + "\n");
  EXPECT_TRUE(fs::is_directory(home_.output()));
}

TEST_F(OpenRoute, OpensAFileOfTheFolderWithoutCheckingIt) {
  // The file does not exist; the route only checks where the path points.
  std::string path = (home_.output() / "כהן.pdf").string();
  Reply reply = home_.post(routeOpen, "{\"path\":\"" + path + "\"}");
  EXPECT_EQ(reply.body, "true\n");
  EXPECT_EQ(opened(), path + "\n");
}

TEST_F(OpenRoute, RefusesAndStartsNothingElsewhere) {
  std::string folder = home_.output().string();
  const std::string bodies[] = {
      "{\"path\":\"" + folder + "/..\"}",
      "{\"path\":\"" + (home_.path() / "Documents").string() + "\"}",
      "{\"path\":\"" + folder + "/sub/a.pdf\"}",
      "{\"path\":\"" + folder + "x/a.pdf\"}",
      "{\"path\":\"/bin/sh\"}",
  };
  for (const auto& body : bodies) {
    Reply reply = home_.post(routeOpen, body);
    EXPECT_EQ(reply.status, 400) << body;
    EXPECT_EQ(reply.body, "forbidden\n") << body;
  }
  // A short wait is enough here, since nothing is expected to be opened at all.
  EXPECT_EQ(opened(std::chrono::milliseconds(300)), "");
  // A refused request must not even create the output folder.
  EXPECT_FALSE(fs::exists(home_.output()));
}

}  // namespace
