/*
 * Counts requests in flight and stamps contact times in App under its mutex; pageGone reads both
 * to decide whether the page is gone.
 */
#include "host/idle.h"

#include <mutex>

#include "host/app.h"

bool pageGone(App& app, std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(app.mu);
  return app.running == 0 && now - app.ping > kIdleLimit;
}

RunningRequest::RunningRequest(App& app) : app_(app) {
  std::lock_guard lock(app_.mu);
  ++app_.running;
}

RunningRequest::~RunningRequest() {
  std::lock_guard lock(app_.mu);
  --app_.running;
  app_.ping = std::chrono::steady_clock::now();
}
