// The host: one instance per user, a fresh token, the settings, the app window, the idle watchdog,
// and the HTTP service on the loopback port until the page has been silent for 45 seconds.
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "host/app.h"
#include "host/app_window.h"
#include "host/idle.h"
#include "host/routes.h"
#include "host/server.h"
#include "host/token.h"
#include "store/clock.h"
#include "store/deleted_trees.h"

namespace {

constexpr unsigned short kPort = 47827;
constexpr auto kWindowDelay = std::chrono::milliseconds(150);
constexpr auto kWatchPeriod = std::chrono::seconds(5);

// Every store the program makes is complete when its route answers, so ending at once loses nothing.
[[noreturn]] void endProcess() { std::_Exit(0); }

void watchIdle(App& app) {
  for (;;) {
    std::this_thread::sleep_for(kWatchPeriod);
    if (pageGone(app, std::chrono::steady_clock::now())) endProcess();
  }
}

}  // namespace

int main() {
  auto listener = listenOn(kPort);
  if (!listener) {
    // Another instance holds the port: give the user a window on it and leave.
    openApp(kAppAddress);
    return 0;
  }
  auto token = newToken();
  if (!token) return 0;  // never run with a weaker token

  static App app;
  app.token = *token;
  app.settings = loadSettings();
  app.ping = std::chrono::steady_clock::now();

  std::thread([] {
    std::this_thread::sleep_for(kWindowDelay);
    openApp(kAppAddress);
  }).detach();
  std::thread([] { watchIdle(app); }).detach();
  // Deleted trees and versions past their time go while the page loads, never in its way.
  std::thread([] { purgeExpired(storeNow()); }).detach();

  static const std::vector<Route> table = routeTable(app);
  serve(*listener, app, table);
  endProcess();
}
