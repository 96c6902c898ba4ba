/*
 * Tests the POSIX platform layer. It covers folder lookup from HOME and the XDG variables, picking
 * a browser from PATH, opening the app window or an address, starting and killing processes,
 * replacing files, and random bytes. PlatformTest points PATH at an empty bin folder in a
 * temporary home, where stub scripts take the place of outside programs. Each stub writes its
 * arguments to a log file, which the test reads back through logOf.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <thread>

#include "host/app_window.h"
#include "platform/platform.h"
#include "tests/support/temp_home.h"

namespace fs = std::filesystem;

namespace {

struct PlatformTest : ::testing::Test {
  PlatformTest() {
    // PATH holds only this folder, so the test can only find programs it made itself.
    fs::create_directories(home / "bin");
    env.set("PATH", (home / "bin").string());
  }

  // A stub program that writes its arguments, one a line, to <name>.log beside itself.
  void stub(const std::string& name) {
    fs::path file = home / "bin" / name;
    // The shell script prints each argument on its own line into name.log, so an argument that
    // holds spaces still takes one line.
    std::ofstream(file) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" << file.string()
                        << ".log\"\n";
    // owner_all makes the script executable, which the browser lookup requires.
    fs::permissions(file, fs::perms::owner_all);
  }

  std::string logOf(const std::string& name) {
    fs::path log = home / "bin" / (name + ".log");
    // The program may run in the background, so wait up to about two seconds for the log to
    // appear, then 20 ms more so the script can finish writing it.
    for (int i = 0; i < 200 && !fs::exists(log); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::ifstream in(log);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  TempHome env;  // HOME and the XDG folders, put back after each test
  // Declared after env, so it is set from the path env has already made.
  fs::path home = env.path();
};

TEST_F(PlatformTest, FoldersFollowTheEnvironment) {
  // With no XDG variables set, each folder falls under HOME.
  EXPECT_EQ(platform::configDir(), home / ".config");
  EXPECT_EQ(platform::localDataDir(), home / ".local/share");
  EXPECT_EQ(platform::documentsDir(), home / "Documents");
  EXPECT_EQ(dataDir(), home / ".local/share/Zorvandel");

  env.set("XDG_CONFIG_HOME", (home / "cfg").string());
  env.set("XDG_DATA_HOME", (home / "data").string());
  EXPECT_EQ(platform::configDir(), home / "cfg");
  EXPECT_EQ(platform::localDataDir(), home / "data");

  fs::create_directories(home / "cfg");
  // user-dirs.dirs is read from the config folder and $HOME in it is expanded. The desktop entry
  // is not used for documents.
  std::ofstream(home / "cfg" / "user-dirs.dirs") << "# comment\nXDG_DESKTOP_DIR=\"$HOME/Desk\"\n"
                                                    "XDG_DOCUMENTS_DIR=\"$HOME/מסמכים\"\n";
  EXPECT_EQ(platform::documentsDir(), home / "מסמכים");

  env.set("HOME", std::nullopt);
  env.set("XDG_CONFIG_HOME", std::nullopt);
  env.set("XDG_DATA_HOME", std::nullopt);
  // Without HOME or the XDG variables, both folders fall back to the system temporary folder.
  EXPECT_EQ(platform::configDir(), fs::temp_directory_path());
  EXPECT_EQ(platform::localDataDir(), fs::temp_directory_path());
}

TEST_F(PlatformTest, BrowserLookupTakesTheFirstInOrder) {
  EXPECT_TRUE(platform::browserPath().empty());
  const char* order[] = {"chromium-browser", "chromium", "google-chrome-stable", "google-chrome",
                         "microsoft-edge-stable", "microsoft-edge"};
  for (const char* name : order) {  // each one added outranks all added before it
    stub(name);
    EXPECT_EQ(platform::browserPath(), home / "bin" / name);
  }
  // A file that cannot be run does not count.
  fs::permissions(home / "bin" / "microsoft-edge", fs::perms::owner_read);
  // Losing its execute bit takes the last name out of the running, so the name before it wins.
  EXPECT_EQ(platform::browserPath(), home / "bin" / "microsoft-edge-stable");
}

TEST_F(PlatformTest, AppWindowStartsTheBrowserInAppMode) {
  stub("chromium");
  openApp("http://127.0.0.1:47827/");
  // The browser gets the address in app mode, a profile folder of its own under the data folder,
  // flags that skip first-run prompts and translation, and a fixed window size.
  std::string expected = "--app=http://127.0.0.1:47827/\n--user-data-dir=" +
                         (home / ".local/share/Zorvandel/window").string() +
                         "\n--no-first-run\n--no-default-browser-check\n--disable-features=Translate,WebUIOmniboxPopup,WebUIOmniboxAimPopup\n"
                         "--window-size=1280,860\n";
  // When running as root, --no-sandbox is expected after the other flags.
  if (::geteuid() == 0) expected += "--no-sandbox\n";
  EXPECT_EQ(logOf("chromium"), expected);
}

TEST_F(PlatformTest, WithoutABrowserTheDefaultHandlerOpensTheAddress) {
  stub("xdg-open");
  openApp("http://127.0.0.1:47827/");
  // With no browser on PATH, xdg-open gets the address as its only argument.
  EXPECT_EQ(logOf("xdg-open"), "http://127.0.0.1:47827/\n");
}

TEST_F(PlatformTest, OpenerWithoutAnyHandlerDoesNothing) {
  openPath("/nowhere");  // must neither fail nor wait
  SUCCEED();
}

TEST_F(PlatformTest, ProcessesAreWaitedForAndKilled) {
  // A process that exits at once is reaped within the wait.
  auto quick = platform::startProcess("/bin/sh", {"-c", "exit 3"}, {});
  ASSERT_TRUE(quick);
  EXPECT_TRUE((*quick)->waitFor(std::chrono::seconds(5)));

  auto slow = platform::startProcess("/bin/sh", {"-c", "/bin/sleep 30"}, {.hidden = true});
  ASSERT_TRUE(slow);
  // A 30-second sleep is still running after 100 ms, and after kill it must end within one second.
  EXPECT_FALSE((*slow)->waitFor(std::chrono::milliseconds(100)));
  (*slow)->kill();
  EXPECT_TRUE((*slow)->waitFor(std::chrono::seconds(1)));

  // A program path that does not exist fails when the process is started.
  auto missing = platform::startProcess(home / "bin" / "absent", {}, {});
  EXPECT_FALSE(missing.ok());
}

TEST_F(PlatformTest, FilesAreReplacedWholeWithTheirMode) {
  fs::path target = home / "tree.json";
  ASSERT_TRUE(platform::writeFile(target, "old"));
  // replaceFile takes a temporary path next to the target. Afterwards only the target remains,
  // holding the new bytes with mode 0644.
  ASSERT_TRUE(platform::replaceFile(home / "tree.json.tmp", target, "new bytes"));
  EXPECT_EQ(*platform::readFile(target), "new bytes");
  EXPECT_FALSE(fs::exists(home / "tree.json.tmp"));
  struct stat info{};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);

  // When the parent folder is absent the call fails, and the error text mentions that folder.
  auto failed = platform::replaceFile(home / "missing" / "x.tmp", home / "missing" / "x", "x");
  EXPECT_FALSE(failed.ok());
  EXPECT_NE(failed.error().text.find("missing"), std::string::npos);
  EXPECT_FALSE(platform::readFile(home / "absent").ok());
}

TEST_F(PlatformTest, RandomBytesDiffer) {
  // Two separate 24-byte draws are expected to differ.
  auto a = platform::randomBytes(24), b = platform::randomBytes(24);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->size(), 24u);
  EXPECT_NE(*a, *b);
}

}  // namespace
