// PDF runs against stand-in browsers: small scripts that act out the real browser's ways to fail.
#include "output/pdf.h"
#include "output/print_key.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "host/app.h"
#include "host/idle.h"
#include "output/output_routes.h"
#include "platform/platform.h"
#include "tests/support/temp_home.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Expected error text whenever no PDF is made: no browser, a file that is too small, or a browser
// that fails or cannot start.
const std::string kAdvice =
    "לא הצלחנו ליצור PDF. אפשר להשתמש בכפתור ההדפסה ולבחור \"שמירה כ-PDF\".";

// The stand-in records its arguments and pid, finds where it is to print, then runs `action`
// with the path in $out.
std::string browserScript(const fs::path& log, const std::string& action) {
  // Each run overwrites the args and pid logs, and out stays empty when no --print-to-pdf argument
  // is given.
  return "#!/bin/sh\n"
         "printf '%s\\n' \"$@\" > '" + log.string() + ".args'\n"
         "echo $$ > '" + log.string() + ".pid'\n"
         "for a; do case \"$a\" in --print-to-pdf=*) out=\"${a#--print-to-pdf=}\";; esac; done\n" +
         action + "\n";
}

class PdfRun : public ::testing::Test {
 protected:
  void SetUp() override {
    bin = home.path() / "bin";
    fs::create_directories(bin);
    home.set("PATH", bin.string());  // no real browser is found past the stand-ins
    // A token of 48 characters, which the test checks never shows up on the browser's command
    // line.
    app.token = std::string(48, 'c');
  }

  void installBrowser(const std::string& name, const std::string& action) {
    fs::path script = bin / name;
    std::ofstream(script) << browserScript(log(), action);
    fs::permissions(script, fs::perms::owner_all);
  }
  fs::path log() const { return home.path() / "browser"; }
  std::string logged(const std::string& what) const {
    std::ifstream in(log().string() + "." + what);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  Result<Reply> postPdf(const std::string& title) {
    Request request;
    request.method = "POST";
    request.path = "/api/pdf";
    // The title goes into the body unescaped, so callers pass only titles without quotes or
    // backslashes.
    request.body = "{\"svg\":\"<svg></svg>\",\"w\":420,\"h\":297,\"margin\":8,\"title\":\"" + title + "\"}";
    return routePdf(app, request);
  }
  std::vector<std::string> outputFiles() const {
    std::vector<std::string> names;
    // The output folder may not exist when nothing was written.
    if (fs::exists(home.outputFolder()))
      for (const auto& entry : fs::directory_iterator(home.outputFolder()))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  TempHome home;
  fs::path bin;
  App app;
};

TEST_F(PdfRun, NoBrowserGivesTheAdviceAndWritesNothing) {
  auto reply = postPdf("כהן");
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().text, kAdvice);
  EXPECT_TRUE(outputFiles().empty());
  // app.last is shared with the route and is read under app.mu.
  std::lock_guard<std::mutex> lock(app.mu);
  ASSERT_TRUE(app.last) << "the job is kept for the print page all the same";
  EXPECT_EQ(app.last->title, "כהן");
}

TEST_F(PdfRun, RefusedJobNeverStartsTheBrowser) {
  installBrowser("chromium", "/usr/bin/head -c 5000 /dev/zero > \"$out\"");
  Request request;
  // A width of 10 is refused with the invalid page size message, and the empty pid log shows the
  // browser was never started.
  request.body = "{\"svg\":\"<svg></svg>\",\"w\":10,\"h\":297}";
  auto reply = routePdf(app, request);
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().text, "גודל דף לא תקין");
  EXPECT_EQ(logged("pid"), "");
}

TEST_F(PdfRun, CommandLinePrintsThePageWithoutAutoPrintIntoThePartFile) {
  installBrowser("chromium", "/usr/bin/head -c 1000 /dev/zero > \"$out\"");
  auto reply = postPdf("משפחת כהן");
  ASSERT_TRUE(reply.ok()) << reply.error().text;

  fs::path target = home.outputFolder() / "משפחת כהן.pdf";
  // The options must come first, in this order, and the browser writes to the target with ".part"
  // added, not to the target itself.
  std::string expected = "--headless=new\n--disable-gpu\n--no-first-run\n--no-pdf-header-footer\n"
                         "--user-data-dir=" + (home.path() / ".local/share/Zorvandel/pdf").string() +
                         "\n--virtual-time-budget=4000\n--print-to-pdf=" + target.string() + ".part\n";
  // When running as root, --no-sandbox is added after the other options.
  if (geteuid() == 0) expected += "--no-sandbox\n";
  std::string args = logged("args");
  ASSERT_EQ(args.rfind(expected, 0), 0u) << args;
  // The address carries a key of this run only, never the access token, which opens every route.
  std::string key = args.substr(expected.size() + std::string("http://127.0.0.1:47827/print?k=").size());
  EXPECT_EQ(args.substr(expected.size(), 31), "http://127.0.0.1:47827/print?k=");
  EXPECT_EQ(key.size(), 49u);  // 48 characters and the line feed
  EXPECT_EQ(args.find(app.token), std::string::npos);
  EXPECT_FALSE(isPrintKey(key.substr(0, 48))) << "the key ends with the run";
}

TEST_F(PdfRun, TwoRunsOfOneTreeTakeThePlainAndTheNumberedName) {
  installBrowser("chromium", "/usr/bin/head -c 1000 /dev/zero > \"$out\"");  // just enough
  auto first = postPdf("כהן");
  auto second = postPdf("כהן");
  ASSERT_TRUE(first.ok() && second.ok());
  fs::path folder = home.outputFolder();
  // The reply names the file and gives its full path, and the second run of the same title gets
  // (2).
  EXPECT_EQ(first->body, "{\"name\":\"כהן.pdf\",\"path\":\"" + (folder / "כהן.pdf").string() + "\"}\n");
  EXPECT_EQ(second->body,
            "{\"name\":\"כהן (2).pdf\",\"path\":\"" + (folder / "כהן (2).pdf").string() + "\"}\n");
  EXPECT_EQ(outputFiles(), (std::vector<std::string>{"כהן (2).pdf", "כהן.pdf"}));
}

TEST_F(PdfRun, APosterIsNamedWithItsGridOfColumnsByRows) {
  installBrowser("chromium", "/usr/bin/head -c 1000 /dev/zero > \"$out\"");
  Request request;
  // With 3 columns and 4 rows, the file name takes the poster form from posterFileName.
  request.body = "{\"svg\":\"<svg></svg>\",\"w\":210,\"h\":297,\"margin\":10,\"title\":\"משפחת כהן\","
                 "\"cols\":3,\"rows\":4}";
  auto reply = routePdf(app, request);
  ASSERT_TRUE(reply.ok()) << reply.error().text;
  EXPECT_EQ(outputFiles(), (std::vector<std::string>{"משפחת כהן - פוסטר 3x4.pdf"}));
}

TEST_F(PdfRun, TwoRunsAtOnceEachHaveTheirOwnNameAndPartFile) {
  // Each stand-in waits, then writes its own pid into the part file it was given.
  installBrowser("chromium", "/bin/sleep 0.5\n{ echo $$; /usr/bin/head -c 1200 /dev/zero; } > \"$out\"");
  // Both start as failures, so a run that never assigns its result fails the check below.
  Result<Reply> first = Fail{""}, second = Fail{""};
  std::thread other([&] { second = postPdf("כהן"); });
  first = postPdf("כהן");
  other.join();
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_NE(first->body, second->body);
  // Each run reserved its own name, and the two pids differ, so each file came from a different
  // browser.
  EXPECT_EQ(outputFiles(), (std::vector<std::string>{"כהן (2).pdf", "כהן.pdf"}));
  std::ifstream a(home.outputFolder() / "כהן.pdf"), b(home.outputFolder() / "כהן (2).pdf");
  std::string pidA, pidB;
  std::getline(a, pidA);
  std::getline(b, pidB);
  EXPECT_NE(pidA, pidB) << "one browser's file under both names";
}

TEST_F(PdfRun, ARunInProgressKeepsTheHostAlive) {
  installBrowser("chromium", "/bin/sleep 0.5\n/usr/bin/head -c 1200 /dev/zero > \"$out\"");
  // The last contact is ten minutes old, so only the running count can keep the host from being
  // seen as gone.
  auto longAgo = std::chrono::steady_clock::now() - 10min;
  app.ping = longAgo;
  std::thread run([&] { EXPECT_TRUE(postPdf("כהן").ok()); });
  for (int i = 0; i < 100; ++i) {  // until the run has begun: the stand-in browser takes 0.5 s
    {
      std::lock_guard lock(app.mu);
      if (app.running > 0) break;
    }
    std::this_thread::sleep_for(20ms);
  }
  // While running is above zero, even a time ten minutes later does not count as gone.
  EXPECT_FALSE(pageGone(app, std::chrono::steady_clock::now() + 10min)) << "the page is waiting for the PDF";
  run.join();
  EXPECT_FALSE(pageGone(app, std::chrono::steady_clock::now())) << "the end of the run counts as contact";
  // 46 s after the run ended is past the idle limit.
  EXPECT_TRUE(pageGone(app, std::chrono::steady_clock::now() + 46s));
}

TEST_F(PdfRun, TooSmallResultCountsAsNoPdf) {
  // 999 bytes is one short of the 1000 that succeed in the tests above.
  installBrowser("chromium", "/usr/bin/head -c 999 /dev/zero > \"$out\"");
  auto reply = postPdf("כהן");
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error().text, kAdvice);
  EXPECT_TRUE(outputFiles().empty()) << "neither the target nor the part file is left";
}

TEST_F(PdfRun, BrowserThatWritesNothingOrCannotStartFails) {
  // The browser exits with an error and writes no file.
  installBrowser("chromium", "exit 3");
  auto wroteNothing = postPdf("a");
  ASSERT_FALSE(wroteNothing.ok());
  EXPECT_EQ(wroteNothing.error().text, kAdvice);

  // Found first, but the system cannot run it.
  std::ofstream(bin / "google-chrome") << "#!/nonexistent/interpreter\n";
  // The script is executable, but its interpreter does not exist, so it cannot be started.
  fs::permissions(bin / "google-chrome", fs::perms::owner_all);
  auto cannotStart = postPdf("a");
  ASSERT_FALSE(cannotStart.ok());
  EXPECT_EQ(cannotStart.error().text, kAdvice);
  EXPECT_TRUE(outputFiles().empty());
}

TEST_F(PdfRun, BrowserIsPreferredInItsOrderOnPath) {
  installBrowser("chromium", "exit 3");
  installBrowser("google-chrome", "/usr/bin/head -c 2000 /dev/zero > \"$out\"");
  EXPECT_TRUE(postPdf("a").ok());
}

TEST_F(PdfRun, RunThatNeverEndsIsKilledAndLeavesItsPartFile) {
  // exec keeps the shell's pid, so the logged pid is the sleeping process that must be killed.
  installBrowser("chromium", "echo started > \"$out\"\nexec /bin/sleep 600");
  fs::create_directories(home.outputFolder());
  fs::path target = home.outputFolder() / "slow.pdf";

  auto began = std::chrono::steady_clock::now();
  Status made = makePDF("http://127.0.0.1:47827/print?k=x", target, 300ms);
  auto took = std::chrono::steady_clock::now() - began;
  EXPECT_FALSE(made.ok());
  EXPECT_GE(took, 300ms);
  EXPECT_LT(took, 5s);
  // The target is never made from a run that did not finish, while the part file it wrote is left
  // in place.
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(fs::exists(target.string() + ".part"));

  pid_t pid = std::stoi(logged("pid"));
  bool gone = false;
  for (int i = 0; i < 100 && !gone; ++i) {
    // Signal 0 sends nothing and only tests whether the pid still exists.
    gone = ::kill(pid, 0) != 0;  // reaped by the waiter after the kill
    if (!gone) std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(gone) << "browser " << pid << " still running";
}

TEST_F(PdfRun, EarlierFileAtTheTargetIsReplacedOnlyBySuccess) {
  fs::create_directories(home.outputFolder());
  fs::path target = home.outputFolder() / "x.pdf";
  // An earlier file of 3 bytes sits at the target before the run.
  ASSERT_TRUE(platform::writeFile(target, "old").ok());
  installBrowser("chromium", "/usr/bin/head -c 1500 /dev/zero > \"$out\"");
  ASSERT_TRUE(makePDF("http://127.0.0.1:47827/print?k=x", target, 10s).ok());
  // Success replaces the old file with the browser's 1500 bytes and leaves no part file.
  EXPECT_EQ(fs::file_size(target), 1500u);
  EXPECT_FALSE(fs::exists(target.string() + ".part"));
}

}  // namespace
