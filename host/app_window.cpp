#include "host/app_window.h"

#include "platform/platform.h"

std::filesystem::path dataDir() { return platform::localDataDir() / "Zorvandel"; }

std::filesystem::path edgePath() { return platform::browserPath(); }

std::vector<std::string> appWindowArgs(const std::string& address) {
  std::vector<std::string> args = {"--app=" + address,
                                   "--user-data-dir=" + platform::textOf(dataDir() / "window"),
                                   "--no-first-run",
                                   "--no-default-browser-check",
                                   // The browser's own address-bar panels are web pages it loads at start,
                                   // beside this page and on the same processor; an app window has no
                                   // address bar.
                                   "--disable-features=Translate,WebUIOmniboxPopup,WebUIOmniboxAimPopup",
                                   "--window-size=1280,860"};
  // The browser refuses to start as an administrator unless told to run without its sandbox.
  if (platform::runningAsAdmin()) args.push_back("--no-sandbox");
  return args;
}

void openApp(const std::string& address) {
  auto browser = edgePath();
  if (!browser.empty()) {
    // The window lives on its own: the host neither waits for it nor ends it.
    auto started = platform::startProcess(browser, appWindowArgs(address),
                                          platform::StartOptions{.hidden = false, .detached = true});
    if (started) return;
  }
  openPath(address);
}

void openPath(const std::string& target) { platform::openWithDefault(target); }
