#include "output/pdf.h"

#include <atomic>
#include <future>
#include <memory>
#include <thread>

#include "host/app_window.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace {

// How the waiter and the request share one run: the request raises `abandon` when it stops
// waiting, and the waiter, the only thread that touches the process, kills it then.
struct Run {
  std::unique_ptr<platform::Process> process;
  std::atomic<bool> abandon{false};
  std::promise<void> ended;  // a slot of one: set once, never blocks the waiter
};

// Waits for the browser to end, also after a kill, and signals it. Owns the process handle.
void waitForEnd(std::shared_ptr<Run> run) {
  constexpr std::chrono::milliseconds kSlice{50};
  while (!run->process->waitFor(kSlice)) {
    if (run->abandon.load()) run->process->kill();
  }
  run->ended.set_value();
}

fs::path partPathOf(const fs::path& target) {
  fs::path part = target;
  part += ".part";
  return part;
}

Status fail(const std::string& text) { return Fail{text}; }

}  // namespace

fs::path pdfProfileDir() { return dataDir() / "pdf"; }

std::vector<std::string> pdfArguments(const std::string& address, const fs::path& partFile) {
  std::vector<std::string> args = {
      "--headless=new",
      "--disable-gpu",
      "--no-first-run",
      "--no-pdf-header-footer",
      "--user-data-dir=" + platform::textOf(pdfProfileDir()),
      "--virtual-time-budget=4000",
      "--print-to-pdf=" + platform::textOf(partFile),
  };
  // The browser refuses to start as an administrator unless told to run without its sandbox.
  if (platform::runningAsAdmin()) args.push_back("--no-sandbox");
  args.push_back(address);
  return args;
}

Status makePDF(const std::string& address, const fs::path& target, std::chrono::milliseconds limit) {
  fs::path browser = edgePath();
  if (browser.empty()) return fail("no browser installed");
  fs::path part = partPathOf(target);

  auto started = platform::startProcess(browser, pdfArguments(address, part),
                                        platform::StartOptions{.hidden = true});
  if (!started) return started.error();

  auto run = std::make_shared<Run>();
  run->process = std::move(*started);
  std::future<void> ended = run->ended.get_future();
  std::thread(waitForEnd, run).detach();

  if (ended.wait_for(limit) != std::future_status::ready) {
    // Killed by the waiter; the ".part" file stays where it is.
    run->abandon.store(true);
    return fail("the browser did not finish in time");
  }

  std::error_code ec;
  std::uintmax_t size = fs::file_size(part, ec);
  if (ec || size < kMinPdfBytes) {
    fs::remove(part, ec);
    return fail("the browser wrote no PDF");
  }
  fs::remove(target, ec);  // a failure shows in the rename
  fs::rename(part, target, ec);
  if (ec) return fail("rename " + platform::textOf(part) + ": " + ec.message());
  return {};
}
